// platform/gdi.h - device contexts and bitmaps: memory DCs, bitmaps loaded
// from BMP files or from the program's resource table, stretching, pixels.
//
// A device context draws into pixel memory at some layout: a surface's
// memory (IDirectDrawSurface::GetDC), a bitmap selected into a memory DC, or
// the desktop (GetDC on the window, which is only good for GetDeviceCaps and
// reading). Colours are COLORREF (0x00BBGGRR) and are converted to and from
// the target's layout: to 5 or 6 bits by dropping low bits, back to 8 bits by
// repeating the top bits, so a pixel read and written back is unchanged.
//
// Bitmaps are device-independent sections: LoadImageA keeps the file's bit
// depth in BITMAP::bmBitsPixel, but the pixels are held as 32-bit 0x00RRGGBB.
// Pens, brushes and shapes (MoveToEx/LineTo, Rectangle, Polygon,
// PolyBezier, InvertRect) draw on any DC with pixels; see "Shapes" below for
// where their pixels land. The record of a DC is documented in
// platform/core/gdi_internal.h.
#pragma once

#include "platform/types.h"

#include <cstddef>
#include <cstdint>

using HBITMAP = PlatformGdiObject*;
using HPEN = PlatformGdiObject*;

// * * * Constants * * *

inline constexpr UINT IMAGE_BITMAP = 0;
inline constexpr UINT LR_LOADFROMFILE = 0x00000010;
inline constexpr UINT LR_CREATEDIBSECTION = 0x00002000;

inline constexpr DWORD SRCCOPY = 0x00CC0020;

inline constexpr int BITSPIXEL = 12;      // GetDeviceCaps: bits per pixel of the DC's target
inline constexpr int HORZRES = 8;         // width in pixels
inline constexpr int VERTRES = 10;        // height in pixels

inline constexpr int TRANSPARENT = 1;     // SetBkMode
inline constexpr int OPAQUE = 2;

inline constexpr int BLACKONWHITE = 1;    // the only stretch mode: shrinking ANDs the dropped pixels

inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

inline constexpr int PS_SOLID = 0;        // CreatePen: the only pen style

inline constexpr UINT BS_SOLID = 0;       // LOGBRUSH::lbStyle
inline constexpr UINT BS_HOLLOW = 1;      // fills nothing
inline constexpr UINT BS_NULL = BS_HOLLOW;
inline constexpr UINT BS_HATCHED = 2;     // lbHatch names the pattern

// Hatch patterns (LOGBRUSH::lbHatch): 8 x 8 cells anchored at the target's
// pixel (0, 0).
inline constexpr int HS_HORIZONTAL = 0;   // ----- rows y % 8 == 0
inline constexpr int HS_VERTICAL = 1;     // ||||| columns x % 8 == 0
inline constexpr int HS_FDIAGONAL = 2;    // \\\ (x - y) % 8 == 0
inline constexpr int HS_BDIAGONAL = 3;    // ///// (x + y) % 8 == 7
inline constexpr int HS_CROSS = 4;        // +++++ horizontal and vertical
inline constexpr int HS_DIAGCROSS = 5;    // xxxxx both diagonals

// * * * Records * * *

struct BITMAP {
    LONG bmType;        // 0
    LONG bmWidth;       // pixels
    LONG bmHeight;      // pixels (positive)
    LONG bmWidthBytes;  // bytes per row of the file's depth, rounded up to 2 bytes
    WORD bmPlanes;      // 1
    WORD bmBitsPixel;   // the file's bits per pixel: 1, 4, 8, 16, 24 or 32
    void* bmBits;       // the section's pixels: 32-bit 0x00RRGGBB, top row first
};

struct LOGBRUSH {
    UINT lbStyle;               // BS_SOLID, BS_HOLLOW or BS_HATCHED
    COLORREF lbColor;           // the brush's colour (the hatch lines' for BS_HATCHED)
    std::uintptr_t lbHatch;     // BS_HATCHED: HS_*; ignored otherwise
};

// * * * Device contexts * * *

// A memory DC with a 1 x 1 monochrome default bitmap; dc is ignored (any
// memory DC is compatible with any target: conversions happen per pixel).
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);           // only for memory DCs; not for surface or window DCs
// Selects a bitmap into a memory DC, or a pen, brush or font into any DC;
// returns the object it replaces (for pens and brushes the stock one a DC
// starts with, until another is selected), or null when a bitmap is given to
// another kind of DC or the object is not one. A bitmap can be selected into one
// DC at a time; pens and brushes into several.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Frees a bitmap, pen, brush or font; FALSE while a bitmap, pen or brush is
// selected into a DC (select the previous object back first).
BOOL DeleteObject(HGDIOBJ object);
// A DC on the desktop, for the window: GetDeviceCaps(BITSPIXEL) gives the
// desktop's depth (15-bit desktops report 16). Give it back with ReleaseDC.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);  // 1 when released
int GetDeviceCaps(HDC dc, int index);  // BITSPIXEL, HORZRES, VERTRES; 0 for others

// * * * Bitmaps * * *

// IMAGE_BITMAP only, size 0 x 0 only. With LR_LOADFROMFILE, name is a file
// path: an uncompressed, RLE8, RLE4 or BI_BITFIELDS BMP of 1, 4, 8, 16, 24 or
// 32 bits per pixel, bottom-up or top-down, width and height 1..65535. Without
// it, name is looked up (case-insensitively) in the program's resource table.
// Null when the image is missing, damaged or of another kind.
HBITMAP LoadImageA(HINSTANCE instance, const char* name, UINT type, int cx, int cy, UINT flags);
// Fills a BITMAP for a bitmap; returns the bytes written (0 on failure).
int GetObjectA(HGDIOBJ object, int size, void* buffer);
inline int GetObject(HGDIOBJ object, int size, void* buffer) { return GetObjectA(object, size, buffer); }

// * * * Drawing * * *

// Copies the source rectangle onto the destination rectangle with SRCCOPY,
// clipped to both targets. Enlarging repeats pixels; shrinking ANDs the raw
// source pixels each destination pixel covers (the default BLACKONWHITE
// mode). A negative width or height on either side mirrors that axis.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
// CLR_INVALID outside the target.
COLORREF GetPixel(HDC dc, int x, int y);
// The colour actually set (after conversion to the target's layout), or CLR_INVALID.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
COLORREF SetTextColor(HDC dc, COLORREF colour);  // the previous colour
COLORREF SetBkColor(HDC dc, COLORREF colour);    // the previous colour
int SetBkMode(HDC dc, int mode);                 // TRANSPARENT or OPAQUE; the previous mode
int SetStretchBltMode(HDC dc, int mode);         // accepted and recorded; only BLACKONWHITE is drawn

// * * * Pens and brushes * * *
// A DC starts with the stock black one-pixel pen and the stock white solid
// brush; selecting the object SelectObject returned puts them back.

// PS_SOLID only (null for other styles). A width of 1 or less draws one
// pixel wide; wider pens cover every pixel whose centre lies nearer than
// width / 2 to the path, which gives round ends and joins.
HPEN CreatePen(int style, int width, COLORREF colour);
// BS_SOLID, BS_HOLLOW, or BS_HATCHED with a pattern HS_HORIZONTAL..
// HS_DIAGCROSS; null otherwise. The gaps of a hatch take the DC's background
// colour in OPAQUE mode and are left alone in TRANSPARENT mode.
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);

// * * * Shapes * * *
// Pixel rules. A point (x, y) of a line is the centre of pixel (x, y). A
// one-pixel pen steps along the longer axis and rounds the other coordinate
// to the nearest pixel (halves away from the start); the end point itself is
// left undrawn, so a chain of lines draws each joint once and a zero-length
// line draws nothing. Fills cover the pixels whose centres (x + 0.5, y + 0.5)
// lie inside the shape, counting the left and top edges in and the right and
// bottom edges out. Everything is clipped to the target before any pixel is
// stepped, in 64-bit (or wider) arithmetic, so coordinates anywhere in the
// 32-bit range draw only their visible part, in time bounded by the target's
// size. Each call is FALSE when the DC has no pixels or an argument is
// refused; TRUE otherwise, also when nothing is visible.

// Moves the current position; the previous one goes to previous (may be null).
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
// A line with the pen from the current position to (x, y), which becomes the
// current position.
BOOL LineTo(HDC dc, int x, int y);
// Fills (left, top)-(right, bottom) with the brush, right and bottom
// exclusive, and outlines it with the pen along its outermost pixels (the
// closed path (left, top), (right - 1, top), (right - 1, bottom - 1),
// (left, bottom - 1)). Swapped edges are put in order; an empty rectangle
// draws nothing.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
// Fills the polygon with the brush by the alternate (even-odd) rule, then
// outlines the closed path through the points with the pen. FALSE for a
// count below 2 or null points.
BOOL Polygon(HDC dc, const POINT* points, int count);
// Cubic Bezier curves with the pen: points[0] starts the first, and each
// further three points (two controls and an end) add one curve that starts
// where the last ended. count must be 1 + 3k with k >= 1; FALSE otherwise,
// and nothing is read. The curves are flattened into lines drawn as LineTo
// does (the last end point undrawn). The current position is not used.
BOOL PolyBezier(HDC dc, const POINT* points, DWORD count);
// Inverts every colour bit of the pixels inside rect (right and bottom
// exclusive), so inverting twice restores them. An empty rectangle changes
// nothing. Pen and brush are not used.
BOOL InvertRect(HDC dc, const RECT* rect);

namespace ovPlatform {

// * * * The program's bitmap resources * * *
// A program may carry bitmaps by name (a BMP file's bytes each); LoadImageA
// without LR_LOADFROMFILE finds them here. The table is the caller's and must
// outlive its use; the fortune toy has none. Pass null, 0 to empty it.
struct BitmapResource {
    const char* name;            // matched case-insensitively
    const std::uint8_t* data;    // a whole BMP file
    std::size_t size;            // bytes
};
void SetBitmapResources(const BitmapResource* table, int count);

// * * * Images beside BMP * * *
// LoadImageA also reads PNG files (and resources), told by their signature,
// not their name. A PNG pixel less than half opaque is drawn with its colour
// but marked transparent here: one byte per pixel, 1 where transparent, rows
// top first. Null for a BMP and for a PNG that has neither an alpha channel
// nor a tRNS chunk (such a file keys like a BMP).
const std::uint8_t* BitmapTransparency(HBITMAP bitmap);
// Why the last LoadImageA of this thread gave null, in English ("cannot open
// the file", "PNG file cut short", "not a BMP or PNG file", ...); "" after a
// success.
const char* ImageFailureReason();

}  // namespace ovPlatform
