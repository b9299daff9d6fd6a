// platform/core/gdi.cpp - device contexts, bitmaps, StretchBlt, pixels and
// the program's bitmap resources.
//
// A DC draws into the pixel memory its record names (see gdi_internal.h);
// colours are converted to the target's layout per pixel. StretchBlt maps
// each destination pixel to the span of source pixels it covers: one pixel
// when enlarging, several when shrinking, whose raw values are ANDed (the
// BLACKONWHITE stretch mode, which keeps dark detail); the pixel loops are
// in platform/core/scale.cpp.
//
// Pens and brushes are made here; the shapes they draw are in
// platform/core/gdi_shapes.cpp.
//
// LIMITATIONS: only SRCCOPY. Bitmap files are found by the file layer
// (platform/files.h), as every other file is.
// DEPENDENCIES: platform/core/bmp.cpp (DecodeBmp), the backend's display
// driver for the desktop's layout.

#include "platform/core/gdi_internal.h"
#include "platform/core/gdi_text_internal.h"
#include "platform/core/scale_internal.h"

#include "platform/backend.h"
#include "platform/files.h"
#include "platform/platform.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

namespace ovPlatform::detail {
namespace {

// The resource table and its size, set by SetBitmapResources and searched by LoadImageA; the count
// is forced to 0 whenever the table is null.
const BitmapResource* resources = nullptr;
int resourceCount = 0;
// CreatePen and CreateBrushIndirect raise both counts, and DeleteObject lowers alive for pens and
// brushes only; the stock pen and brush are never counted.
PenBrushCounts penBrushCounts{0, 0};

// A mask's field: shift is the position of its lowest set bit, bits the number of set bits. For
// example, mask 0xF800 gives shift 11 and bits 5.
struct Channel {
    int shift;
    int bits;
};

Channel ChannelOf(DWORD mask)
{
    // A zero mask gives a 0-bit channel, which PackChannel and UnpackChannel both turn into 0.
    if (!mask) return {0, 0};
    return {std::countr_zero(mask), std::popcount(mask)};
}

// Keeps the top bits of an 8-bit value, or shifts it up when the field is wider. For example, 0xFF
// into mask 0xF800 gives 0xFF >> 3 = 0x1F, then << 11 = 0xF800; the final AND keeps the result
// inside the field.
std::uint32_t PackChannel(unsigned value8, DWORD mask)
{
    const Channel c = ChannelOf(mask);
    if (c.bits == 0) return 0;
    const std::uint32_t v = c.bits >= 8 ? (static_cast<std::uint32_t>(value8) << (c.bits - 8))
                                        : (value8 >> (8 - c.bits));
    return (v << c.shift) & mask;
}

// Widens a field to 8 bits by repeating its top bits, so a full field unpacks to 0xFF. For
// example, a 5-bit 0x1F gives 0xF8, and the loop ORs in 0xF8 >> 5 = 0x07, giving 0xFF.
unsigned UnpackChannel(std::uint32_t raw, DWORD mask)
{
    const Channel c = ChannelOf(mask);
    if (c.bits == 0) return 0;
    std::uint32_t v = (raw & mask) >> c.shift;
    if (c.bits >= 8) return (v >> (c.bits - 8)) & 0xFF;
    std::uint32_t wide = v << (8 - c.bits);
    // Each pass copies the field once more below itself until 8 bits are filled; a 1-bit field
    // takes seven passes to go from 0x80 to 0xFF.
    for (int filled = c.bits; filled < 8; filled += c.bits) wide |= wide >> c.bits;
    return wide & 0xFF;
}

// Points the DC at a bitmap's 32-bit pixels, with a pitch of width * 4 because the pixels are
// uint32_t. The pointer is into the vector, so it stays valid only while that vector is not
// reallocated.
void Target(PlatformDc& dc, PlatformGdiObject* bitmap)
{
    dc.bitmap = bitmap;
    dc.pixels = reinterpret_cast<std::uint8_t*>(bitmap->pixels.data());
    dc.width = bitmap->width;
    dc.height = bitmap->height;
    dc.pitch = bitmap->width * 4;
    dc.layout = kLayout32;
}

PixelLayout DesktopLayoutNow()
{
    // Before the platform has started, or without a display driver, a 565 layout is reported.
    if (!IsStarted()) return kLayout565;
    DisplayDriver* driver = CurrentBackend().display;
    return driver ? driver->DesktopLayout(*driver) : kLayout565;
}

// The whole file, found and opened by the file layer like every other file
// of the program (either separator, any case, Shift-JIS names).
bool ReadWholeFile(const char* name, std::vector<std::uint8_t>* bytes)
{
    std::FILE* f = OpenFile(name, "rb");
    if (!f) {
        SetBmpFailureReason("cannot open the file");
        return false;
    }
    // An ftell failure (-1) or a size of 1 GiB or more fails before anything is allocated. An
    // empty file succeeds with an empty vector, and fread is skipped for it.
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    ok = ok && size >= 0 && size < (1L << 30) && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        bytes->resize(static_cast<std::size_t>(size));
        ok = size == 0 || std::fread(bytes->data(), 1, bytes->size(), f) == bytes->size();
    }
    // The file is closed on every path once it has been opened; one reason is recorded for any
    // read failure.
    std::fclose(f);
    if (!ok) SetBmpFailureReason("cannot read the file");
    return ok;
}

// A BMP or a PNG, told apart by the signature, not by the name.
PlatformGdiObject* DecodeImage(const std::uint8_t* data, std::size_t size)
{
    // Anything without the PNG signature goes to the BMP reader, whose failure reason for foreign
    // bytes ImageFailureReason rewords.
    return IsPng(data, size) ? DecodePng(data, size) : DecodeBmp(data, size);
}

}  // namespace

std::uint32_t PackColour(const PixelLayout& layout, COLORREF colour)
{
    // An 8-bit layout has no channel masks to pack into, so it returns 0 before any mask is read.
    if (layout.bitsPerPixel == 8) return 0;
    return PackChannel(GetRValue(colour), layout.redMask) | PackChannel(GetGValue(colour), layout.greenMask) |
           PackChannel(GetBValue(colour), layout.blueMask);
}

COLORREF UnpackColour(const PixelLayout& layout, std::uint32_t raw)
{
    // Every raw value of an 8-bit layout unpacks to black.
    if (layout.bitsPerPixel == 8) return 0;
    return RGB(UnpackChannel(raw, layout.redMask), UnpackChannel(raw, layout.greenMask),
               UnpackChannel(raw, layout.blueMask));
}

PenBrushCounts CountPensAndBrushes() { return penBrushCounts; }

PlatformGdiObject* StockPen()
{
    // Function-local statics, built once, so every call returns the same address. The initialiser
    // follows PlatformGdiObject's field order and sets stock to true, so DeleteObject refuses it.
    static PenData data{1, RGB(0, 0, 0)};
    static PlatformGdiObject pen{kGdiObjectMagic, GdiKind::Pen, 0, 0, 32, {}, nullptr, true, &data, 0, {}};
    return &pen;
}

PlatformGdiObject* StockBrush()
{
    static BrushData data{BS_SOLID, RGB(255, 255, 255), 0};
    static PlatformGdiObject brush{kGdiObjectMagic, GdiKind::Brush, 0, 0, 32, {}, nullptr, true, &data, 0, {}};
    return &brush;
}

PlatformDc* AsDc(HDC dc)
{
    // A handle is accepted only when it is non-null and carries kDcMagic; FreeDc zeroes the magic
    // before deleting.
    return dc && dc->magic == kDcMagic ? dc : nullptr;
}

PlatformGdiObject* AsGdiObject(HGDIOBJ object)
{
    return object && object->magic == kGdiObjectMagic ? object : nullptr;
}

PlatformDc* NewTargetDc(DcKind kind, std::uint8_t* pixels, int width, int height, int pitch,
                        const PixelLayout& layout, void* owner)
{
    // Value-initialised, so the pen, brush and font slots start null (the stock defaults) and the
    // text state takes the member defaults. The caller keeps ownership of pixels.
    auto* dc = new PlatformDc{};
    dc->magic = kDcMagic;
    dc->kind = kind;
    dc->pixels = pixels;
    dc->width = width;
    dc->height = height;
    dc->pitch = pitch;
    dc->layout = layout;
    dc->owner = owner;
    return dc;
}

void FreeDc(PlatformDc* dc)
{
    if (!dc) return;
    // The default bitmap is deleted below, so only another bitmap needs its selection released.
    // Pen and brush counts drop so that DeleteObject can free them afterwards.
    if (dc->bitmap && dc->bitmap != dc->defaultBitmap) dc->bitmap->selectedInto = nullptr;
    if (dc->pen) --dc->pen->selections;
    if (dc->brush) --dc->brush->selections;
    if (dc->defaultBitmap) {
        dc->defaultBitmap->magic = 0;
        delete dc->defaultBitmap;
    }
    dc->magic = 0;
    delete dc;
}

PlatformGdiObject* NewBitmap(int width, int height, int fileBits)
{
    // The product is taken in long long so it cannot overflow int. For example, 65535 x 65535
    // passes the side check but exceeds 1 << 26 pixels, so it gives null.
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return nullptr;
    if (static_cast<long long>(width) * height > kMaxBitmapPixels) return nullptr;
    auto* bitmap = new PlatformGdiObject{};
    bitmap->magic = kGdiObjectMagic;
    bitmap->kind = GdiKind::Bitmap;
    bitmap->width = width;
    bitmap->height = height;
    bitmap->fileBits = fileBits;
    bitmap->pixels.assign(static_cast<std::size_t>(width) * height, 0);
    return bitmap;
}

}  // namespace ovPlatform::detail

using namespace ovPlatform;
using namespace ovPlatform::detail;

const std::uint8_t* ovPlatform::BitmapTransparency(HBITMAP bitmap)
{
    PlatformGdiObject* o = AsGdiObject(bitmap);
    // A bitmap without a transparency mask, or any other object, gives null; otherwise there is
    // one byte per pixel.
    if (!o || o->kind != GdiKind::Bitmap || o->transparent.empty()) return nullptr;
    return o->transparent.data();
}

const char* ovPlatform::ImageFailureReason()
{
    const char* reason = BmpFailureReason();
    // The BMP reader's own word for a foreign file, said for both kinds.
    return std::strcmp(reason, "not a BMP file") == 0 ? "not a BMP or PNG file" : reason;
}

void ovPlatform::SetBitmapResources(const BitmapResource* table, int count)
{
    // The table is kept by pointer, not copied, so it must outlive every later resource load.
    resources = table;
    resourceCount = table ? count : 0;
}

HDC CreateCompatibleDC(HDC)
{
    // The HDC argument is ignored. Every memory DC is 32-bit and starts with its own 1 x 1 stock
    // bitmap selected, so its bitmap slot and pixels are never null.
    PlatformDc* dc = NewTargetDc(DcKind::Memory, nullptr, 0, 0, 0, kLayout32, nullptr);
    dc->defaultBitmap = NewBitmap(1, 1, 1);
    dc->defaultBitmap->stock = true;
    dc->defaultBitmap->selectedInto = dc;
    Target(*dc, dc->defaultBitmap);
    return dc;
}

BOOL DeleteDC(HDC handle)
{
    PlatformDc* dc = AsDc(handle);
    // Only memory DCs are freed here; window DCs go through ReleaseDC, and surface DCs are
    // refused.
    if (!dc || dc->kind != DcKind::Memory) return FALSE;
    FreeDc(dc);
    return TRUE;
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ object)
{
    PlatformDc* dc = AsDc(handle);
    PlatformGdiObject* o = AsGdiObject(object);
    if (!dc || !o) return nullptr;
    switch (o->kind) {
    case GdiKind::Bitmap: {
        if (dc->kind != DcKind::Memory) return nullptr;
        // A bitmap can be selected into one DC at a time; selecting it again into the same DC
        // returns it unchanged.
        if (o->selectedInto && o->selectedInto != dc) return nullptr;
        PlatformGdiObject* previous = dc->bitmap;
        if (previous == o) return previous;
        // The stock default keeps its link to this DC, while any other previous bitmap is released
        // so it can be deleted or selected elsewhere.
        if (previous) previous->selectedInto = previous->stock ? dc : nullptr;
        o->selectedInto = dc;
        Target(*dc, o);
        return previous;
    }
    case GdiKind::Pen:
    case GdiKind::Brush: {
        // An empty slot holds the stock object; selecting the stock object empties it.
        const bool pen = o->kind == GdiKind::Pen;
        PlatformGdiObject*& slot = pen ? dc->pen : dc->brush;
        PlatformGdiObject* stock = pen ? StockPen() : StockBrush();
        PlatformGdiObject* previous = slot ? slot : stock;
        if (previous == o) return previous;
        if (slot) --slot->selections;
        // For example, selecting StockPen() into a DC holding pen P lowers P's selections, empties
        // the slot, and returns P.
        slot = o == stock ? nullptr : o;
        if (slot) ++slot->selections;
        return previous;
    }
    // After the swap, o holds the previous font (possibly null), which is returned; fonts keep no
    // selection count.
    case GdiKind::Font: std::swap(dc->font, o); return o;
    }
    return nullptr;
}

BOOL DeleteObject(HGDIOBJ object)
{
    PlatformGdiObject* o = AsGdiObject(object);
    if (!o || o->stock) return FALSE;
    // A selected bitmap, or a pen or brush still selected into any DC, is refused, so no DC is
    // left pointing at freed memory.
    if (o->selectedInto || o->selections > 0) return FALSE;
    if (o->kind == GdiKind::Font) FreeFontObject(o);
    if (o->kind == GdiKind::Pen) delete static_cast<PenData*>(o->extra);
    if (o->kind == GdiKind::Brush) delete static_cast<BrushData*>(o->extra);
    if (o->kind == GdiKind::Pen || o->kind == GdiKind::Brush) --penBrushCounts.alive;
    o->magic = 0;
    delete o;
    return TRUE;
}

HPEN CreatePen(int style, int width, COLORREF colour)
{
    // Only solid pens are made. A width of 0 or less becomes 1, and the colour's top byte is
    // dropped.
    if (style != PS_SOLID) return nullptr;
    auto* pen = new PlatformGdiObject{};
    pen->magic = kGdiObjectMagic;
    pen->kind = GdiKind::Pen;
    pen->extra = new PenData{std::max(width, 1), colour & 0x00FFFFFF};
    ++penBrushCounts.created;
    ++penBrushCounts.alive;
    return pen;
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* logBrush)
{
    if (!logBrush) return nullptr;
    const UINT style = logBrush->lbStyle;
    if (style != BS_SOLID && style != BS_HOLLOW && style != BS_HATCHED) return nullptr;
    // The hatch index must not exceed HS_DIAGCROSS; it is stored only for hatched brushes.
    if (style == BS_HATCHED && logBrush->lbHatch > static_cast<std::uintptr_t>(HS_DIAGCROSS)) return nullptr;
    auto* brush = new PlatformGdiObject{};
    brush->magic = kGdiObjectMagic;
    brush->kind = GdiKind::Brush;
    brush->extra = new BrushData{style, logBrush->lbColor & 0x00FFFFFF,
                                 style == BS_HATCHED ? static_cast<int>(logBrush->lbHatch) : 0};
    ++penBrushCounts.created;
    ++penBrushCounts.alive;
    return brush;
}

HDC GetDC(HWND)
{
    // The window is ignored. The DC has no pixels, so StretchBlt, GetPixel and SetPixel refuse it;
    // it carries only the desktop's layout as it is at this call.
    return NewTargetDc(DcKind::Window, nullptr, 0, 0, 0, DesktopLayoutNow(), nullptr);
}

int ReleaseDC(HWND, HDC handle)
{
    PlatformDc* dc = AsDc(handle);
    if (!dc || dc->kind != DcKind::Window) return 0;
    FreeDc(dc);
    return 1;
}

int GetDeviceCaps(HDC handle, int index)
{
    PlatformDc* dc = AsDc(handle);
    if (!dc) return 0;
    switch (index) {
    case BITSPIXEL: return dc->layout.bitsPerPixel;
    // A window DC reports 0 for both sizes.
    case HORZRES: return dc->width;
    case VERTRES: return dc->height;
    default: return 0;
    }
}

HBITMAP LoadImageA(HINSTANCE, const char* name, UINT type, int cx, int cy, UINT flags)
{
    // Only bitmaps at their own size are loaded: any cx or cy other than 0 fails.
    if (!name || type != IMAGE_BITMAP || cx != 0 || cy != 0) {
        SetBmpFailureReason("only bitmaps of their own size");
        return nullptr;
    }
    if (flags & LR_LOADFROMFILE) {
        std::vector<std::uint8_t> bytes;
        if (!ReadWholeFile(name, &bytes)) return nullptr;
        return DecodeImage(bytes.data(), bytes.size());
    }
    // Entries with a null name are skipped; names are compared case-insensitively, and the first
    // match wins.
    for (int i = 0; i < resourceCount; ++i) {
        if (resources[i].name && strcasecmp(resources[i].name, name) == 0)
            return DecodeImage(resources[i].data, resources[i].size);
    }
    SetBmpFailureReason("no such resource");
    return nullptr;
}

int GetObjectA(HGDIOBJ object, int size, void* buffer)
{
    PlatformGdiObject* o = AsGdiObject(object);
    if (!o || o->kind != GdiKind::Bitmap || !buffer || size < static_cast<int>(sizeof(BITMAP))) return 0;
    BITMAP bm{};
    bm.bmType = 0;
    bm.bmWidth = o->width;
    bm.bmHeight = o->height;
    // The stride of a row at the file's depth, rounded up to 32 bits. For example, a width of 10
    // at 24 bits gives (240 + 31) / 32 = 8 words, or 32 bytes.
    bm.bmWidthBytes = ((o->width * o->fileBits + 31) / 32) * 4;
    bm.bmPlanes = 1;
    bm.bmBitsPixel = static_cast<WORD>(o->fileBits);
    bm.bmBits = o->pixels.data();
    std::memcpy(buffer, &bm, sizeof(bm));
    return static_cast<int>(sizeof(bm));
}

BOOL StretchBlt(HDC destHandle, int x, int y, int width, int height, HDC srcHandle, int srcX, int srcY,
                int srcWidth, int srcHeight, DWORD rop)
{
    PlatformDc* dest = AsDc(destHandle);
    PlatformDc* src = AsDc(srcHandle);
    // Both DCs need pixels, so a window DC can be neither source nor destination.
    if (!dest || !src || rop != SRCCOPY || !dest->pixels || !src->pixels) return FALSE;
    if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0) return FALSE;
    // Normalise to positive sizes (in 64 bits, so no position or size
    // overflows); mirror an axis whose signs differ.
    StretchJob job{dest->pixels, dest->pitch, dest->width, dest->height, dest->layout,
                   src->pixels,  src->pitch,  src->width,  src->height,  src->layout,
                   x, y, width, height, srcX, srcY, srcWidth, srcHeight, (width < 0) != (srcWidth < 0),
                   (height < 0) != (srcHeight < 0)};
    // For example, x = 50 with width -10 becomes x = 40 with width 10; the mirror flags were
    // already taken from the signs.
    if (job.width < 0) { job.x += job.width; job.width = -job.width; }
    if (job.height < 0) { job.y += job.height; job.height = -job.height; }
    if (job.srcCount < 0) { job.srcX += job.srcCount; job.srcCount = -job.srcCount; }
    if (job.srcRows < 0) { job.srcY += job.srcRows; job.srcRows = -job.srcRows; }
#if defined(OV_FORCE_REFERENCE)
    StretchBltReference(job);
#else
    StretchBltFast(job);
#endif
    return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop)
{
    // Equal source and destination sizes make every destination pixel cover exactly one source
    // pixel.
    return StretchBlt(dest, x, y, width, height, src, srcX, srcY, width, height, rop);
}

COLORREF GetPixel(HDC handle, int x, int y)
{
    PlatformDc* dc = AsDc(handle);
    // Points outside the target, or a DC without pixels, give CLR_INVALID.
    if (!dc || !dc->pixels || x < 0 || y < 0 || x >= dc->width || y >= dc->height) return CLR_INVALID;
    const std::uint8_t* row = dc->pixels + static_cast<std::ptrdiff_t>(y) * dc->pitch;
    return UnpackColour(dc->layout, ReadRaw(row, x, BytesPerPixel(dc->layout)));
}

COLORREF SetPixel(HDC handle, int x, int y, COLORREF colour)
{
    PlatformDc* dc = AsDc(handle);
    if (!dc || !dc->pixels || x < 0 || y < 0 || x >= dc->width || y >= dc->height) return CLR_INVALID;
    std::uint8_t* row = dc->pixels + static_cast<std::ptrdiff_t>(y) * dc->pitch;
    // Returns the colour actually stored after rounding to the layout. For example, with a 6-bit
    // green field, 128 packs to 32 and unpacks as 0x80 | 0x02, which is 130.
    const std::uint32_t raw = PackColour(dc->layout, colour & 0x00FFFFFF);
    WriteRaw(row, x, BytesPerPixel(dc->layout), raw);
    return UnpackColour(dc->layout, raw);
}

COLORREF SetTextColor(HDC handle, COLORREF colour)
{
    PlatformDc* dc = AsDc(handle);
    if (!dc) return CLR_INVALID;
    // The colour is stored as given, and the previous one is returned.
    return std::exchange(dc->textColor, colour);
}

COLORREF SetBkColor(HDC handle, COLORREF colour)
{
    PlatformDc* dc = AsDc(handle);
    if (!dc) return CLR_INVALID;
    return std::exchange(dc->bkColor, colour);
}

int SetBkMode(HDC handle, int mode)
{
    PlatformDc* dc = AsDc(handle);
    // Any mode other than TRANSPARENT or OPAQUE is refused with 0, leaving the mode unchanged.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(dc->bkMode, mode);
}

int SetStretchBltMode(HDC handle, int mode)
{
    PlatformDc* dc = AsDc(handle);
    // Any positive mode is stored, and the previous one is returned.
    if (!dc || mode <= 0) return 0;
    return std::exchange(dc->stretchMode, mode);
}
