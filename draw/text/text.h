// draw/text/text.h - ovDraw's fonts and plain text.
//
// Plain text is drawn by GDI straight onto the back buffer through the
// device context the back buffer lends. One shared font description (a
// LOGFONTA) is edited by every Begin call and keeps what a call set for the
// next one (notably the face name). A Begin call opens text (a font selected
// into a borrowed DC), the drawing calls use it, the matching End call
// closes it; openings do not nest. While text is open on the back buffer
// nothing else can draw there. Text, Print and ShowFps open and close text
// themselves. Texts are Shift-JIS; colours are COLORREF (0x00BBGGRR).
#pragma once

#include "platform/ddraw.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/types.h"
#include "system/config.h"

namespace ovDraw {

// * * * Fonts * * *

struct FontEntry {
    char faceName[36];  // the typeface's name as reported, NUL-terminated; "" empty
    int kind;           // -1 empty; 1 Japanese (character set 128); 3 symbol (2); 2 any other
    BYTE charSet;       // the typeface's character set as reported
};
extern FontEntry FontTable[ov::MAX_FONTS];  // built by ovDraw::Screen
extern int FontCount;                       // entries in use, 0..200
extern LOGFONTA* FontDescription;           // the shared font description; null before Screen and after Quit

// The open-text state.
struct OpenTextState {
    HFONT font;                   // the font made by the Begin call; null when text is closed
    HGDIOBJ previousFont;         // the font it replaced in the DC, put back at the end
    HDC dc;                       // the borrowed device context
    IDirectDrawSurface* surface;  // the surface that lent it (the back buffer or the font buffer object)
    int height;                   // the current text height (Begin's height, or 2 x size)
    COLORREF textColor;           // the last colours given to TextColor
    COLORREF backColor;
};
extern OpenTextState TextState;
extern RECT TextRect;             // the rectangle of the last BoxText
extern RECT MeasureRect;          // MeasureText's rectangle, widened or narrowed to the text
extern int TextCopyFlag;          // 1: the engine's own text copies its box to the back buffer

inline constexpr int FACE_MINCHO = 0;   // "標準明朝"
inline constexpr int FACE_GOTHIC = 1;   // "標準ゴシック"

// * * * Plain text * * *

// face 0 Mincho, 1 Gothic, other: the face of the previous call; height in
// pixels (positive: cell height); angle in degrees counter-clockwise; weight
// 0 normal, 1 bold, other the default; italic and underline 0 or 1.
void BeginText(int face, int height, int angle, int weight, int italic, int underline);
// The same with a face name; the font table gives its character set (128 when missing).
void BeginTextFace(const char* name, int height, int angle, int weight, int italic, int underline);
void EndText();                                           // font back, font deleted, DC returned
void TextColor(COLORREF text, COLORREF back, int transparent);  // transparent 0: opaque box of back
void PutText(int x, int y, const char* text);             // (x, y): the text's top-left
void BoxText(int left, int top, int right, int bottom, const char* text, int alignment);  // 0 left, 1 centre, 2 right; other draws nothing
int MeasureText(int left, int top, int right, int bottom, const char* text);  // the wrapped text's height; MeasureRect holds its box
void Text(int x, int y, const char* text);                // Gothic 12, white on opaque navy, in one call
void Print(int x, int y, const char* format, ...);        // as Text, printf-formatted into 256 bytes (cut at a character)
void ShowFps();                                           // counts a frame; draws the rate line at (0, 0)
void BeginBufferText(int face, int size);                 // height 2 x size, normal weight, on the font buffer object
void BeginBufferTextFace(const char* name, int size);
void EndBufferText();

// * * * The engine's own layout: wrapping, shadow, smoothing, reveal * * *
// The text is composed in the Font object (2), display-sized and keyed on
// black, then copied keyed onto the back buffer, so the back buffer only
// changes inside the text's box. FlowText and ComposeText run while text is
// open on the back buffer (BeginText), SmoothText and ComposeSmoothText while
// it is open on the font buffer (BeginBufferText); each leaves text open
// where it found it, with the same colours and background mode. A byte
// 0x81..0x9F or 0xE0..0xFC starts a two-byte character (a lead byte just
// before the terminator stands alone); "\n" ends a line.

inline constexpr int TEXT_SPACING_MASK = 0xFF;  // flags: extra line spacing (pixels; buffer units when smooth)
inline constexpr int TEXT_SHADOW = 0x100;       // each character first drawn in the background colour, down and right
inline constexpr int TEXT_WIDEN = 0x200;        // drawn again one unit to the right
inline constexpr int TEXT_HEIGHTEN = 0x400;     // drawn again one unit lower

// Settings of the layout, engine-wide, chosen by the application before it
// draws (the defaults are the engine's own ways).
// Rules: TEXT_RULES_ENGINE wraps at the first character past the limit and
// lets the line-start-prohibited characters hang. TEXT_RULES_JAPANESE sets
// lines by the rules of Japanese typesetting: no line begins with a closing
// bracket or quote, 、。，．・：；？！ヽヾゝゞ々ー or a small kana, no line
// ends with an opening bracket or quote, 、。，． may hang past the limit,
// runs such as …… and ―― and Latin words and numbers stay whole (a word
// longer than the line is broken as a last resort); every character set gets
// a record, a hanging one too. FlowText, SmoothText and their Compose calls
// follow the setting.
inline constexpr int TEXT_RULES_ENGINE = 0;
inline constexpr int TEXT_RULES_JAPANESE = 1;
// SmoothText's drawing: SMOOTH_REDUCED draws at double size and reduces 2:1
// with coverage; SMOOTH_SHARP draws each glyph at the text's size from the
// rasteriser's own 8-bit coverage, blended over what is under it with the
// text colour itself where the coverage is full (black ink stays black: the
// Font object is then keyed on the lowest blue bit instead of black). Both
// share the layout and the character boxes.
inline constexpr int SMOOTH_REDUCED = 0;
inline constexpr int SMOOTH_SHARP = 1;
extern int TextRules;   // TEXT_RULES_*, start TEXT_RULES_ENGINE
extern int SmoothMode;  // SMOOTH_*, start SMOOTH_REDUCED
void SetTextRules(int rules);  // any other value: TEXT_RULES_ENGINE
void SetSmoothMode(int mode);  // any other value: SMOOTH_REDUCED

// Entry 0: the text box (what is copied to the back buffer). Entries
// 1..CharacterCount - 1: the drawn characters in order; at most 3199 are
// recorded, later characters are still drawn.
extern RECT CharacterBoxes[ov::MAX_CHAR_BOXES];
extern int CharacterCount;   // 1 + characters recorded: the index of the next record
extern int RevealCount;      // characters RevealText shows + 1; 0 after every layout
extern float RevealTimer;    // seconds RevealText has gathered toward the next character

// Lay the text out from (x, y), wrapping at right, beginning a line only when
// it ends above bottom; "、" and the other line-start-prohibited characters
// hang past right. Copies the box to the back buffer when TextCopyFlag is 1.
void FlowText(int x, int y, int right, int bottom, const char* text, int flags);
void ComposeText(int x, int y, int right, int bottom, const char* text, int flags);  // composed only: no copy
// Anti-aliased: each line drawn at double size into the font buffer and
// reduced 2:1 into the Font object, its edges mixed with the back buffer.
void SmoothText(int x, int y, int right, int bottom, const char* text, int flags);
void ComposeSmoothText(int x, int y, int right, int bottom, const char* text, int flags);

// * * * UTF-8 (C++20 u8"..." literals) * * *
// The same calls with UTF-8 text, converted to Shift-JIS first: a character
// Shift-JIS lacks, or a malformed sequence, is drawn as one "？".
void BeginTextFace(const char8_t* name, int height, int angle, int weight, int italic, int underline);
void PutText(int x, int y, const char8_t* text);
void BoxText(int left, int top, int right, int bottom, const char8_t* text, int alignment);
int MeasureText(int left, int top, int right, int bottom, const char8_t* text);
void Text(int x, int y, const char8_t* text);
void Print(int x, int y, const char8_t* format, ...);  // the format converted; arguments are passed as they are
void BeginBufferTextFace(const char8_t* name, int size);
void FlowText(int x, int y, int right, int bottom, const char8_t* text, int flags);
void ComposeText(int x, int y, int right, int bottom, const char8_t* text, int flags);
void SmoothText(int x, int y, int right, int bottom, const char8_t* text, int flags);
void ComposeSmoothText(int x, int y, int right, int bottom, const char8_t* text, int flags);
// Once per frame: copies the characters shown so far (all of the box with
// 0.0 seconds per character, or once every character is shown) and moves the
// reveal on by ovSystem::FrameDelta. 1 once the whole box is copied, else 0.
int RevealText(float secondsPerCharacter);
// Reduces the font buffer's (left, top)..(right, bottom) 2:1 into the Font
// object at (x, y), clipped to Clip and to the surfaces. 1; 0 when a surface
// cannot be locked or the pixels are not 16, 24 or 32 bits.
int ReduceLine(int x, int y, int left, int top, int right, int bottom);

}  // namespace ovDraw

namespace ovDraw::detail {

// Display start-up: the font description and the font table (ovDraw::Screen, after ovSystem::Reset).
void BuildFontTable();
// The quit sequence: free the font description (ovSystem::Quit, after the cursor is freed).
void ReleaseFontDescription();
// Before the entry point: the frames-per-second window starts now (ovSystem::detail::StaticInitialise).
void InitFpsWindow();
// Closes the open text: the previous font back, the font deleted, the DC returned.
void CloseText();
// Closes the open text, then makes the font from the description and selects
// it into a DC borrowed from surface (text stays closed when that fails).
void OpenText(IDirectDrawSurface* surface, int height);
// Which kernel reduces 16-bit text: 0 the fastest the processor has, 1 pixel
// by pixel, 2 the 128-bit vectors. Tests compare them.
extern int ReduceKernel;

// Frames-per-second state.
struct FpsState {
    int frames;                 // calls in the current window, at most 999
    float rate;                 // frames / 2 of the last closed window
    float highest;              // start 0.0
    float lowest;               // start 999.9
    DWORD windowEnd;            // clock value that closes the window
    char text[64];
};
extern FpsState Fps;

}  // namespace ovDraw::detail
