// platform/core/gdi_text.cpp - GDI fonts and text: CreateFontIndirectA,
// EnumFontsA, TextOutA, TextCoverageA, GetTextExtentPoint32A, GetTextMetricsA, DrawTextA.
//
// Text is decoded from Shift-JIS, laid out and rasterised by
// platform/core/font_raster, and written into the DC's target at its pixel
// layout: a background box (opaque mode), then the glyphs' covered pixels
// in the text colour as horizontal runs, then underline and strike-out.
// Nothing is smoothed. The decoding and placement buffers are kept between
// calls, so drawing a line allocates nothing once its glyphs are cached.
//
// LIMITATIONS: text is always aligned top-left (no SetTextAlign) and never
// moves the current position. DrawTextA lays out rotated fonts line by line
// as if upright and turns each line about its own start. The prefix
// character of DrawTextA without DT_NOPREFIX is removed but its character
// is not underlined. EnumFontsA reports no real metrics, only the
// character set and weight.
// DEPENDENCIES: platform/core/gdi_internal.h (the DC record), font_raster.

#include "platform/core/gdi_text_internal.h"

#include "platform/core/gdi_internal.h"
#include "platform/core/sjis.h"
#include "platform/backend.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace ovPlatform;
using namespace ovPlatform::detail;

namespace ovPlatform::detail {
namespace {

constexpr char kStandardGothic[] = "\x95W\x8F\x80\x83S\x83V\x83" "b\x83N";  // 標準ゴシック
// Height written into every LOGFONTA that EnumFontsA passes to the callback; no font is opened at
// this size.
constexpr LONG kEnumHeight = 16;

// Flags become bools by a non-zero test, and the face name is read up to LF_FACESIZE bytes, so an
// lfFaceName with no terminator is not read past its end.
fonts::FontSpec SpecOf(const LOGFONTA& lf)
{
    fonts::FontSpec s;
    s.height = lf.lfHeight;
    s.width = lf.lfWidth;
    s.escapement = lf.lfEscapement;
    s.weight = lf.lfWeight;
    s.italic = lf.lfItalic != 0;
    s.underline = lf.lfUnderline != 0;
    s.strikeOut = lf.lfStrikeOut != 0;
    s.charSet = lf.lfCharSet;
    s.faceName.assign(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    return s;
}

fonts::Font& DefaultFont()
{
    // Opened once on first use and kept for the life of the process; every DC without a usable
    // font object draws and measures with it.
    static fonts::FontRef font = [] {
        fonts::FontSpec s;
        s.faceName = kStandardGothic;
        s.charSet = SHIFTJIS_CHARSET;
        return fonts::OpenFont(s);
    }();
    return *font;
}

// Scratch buffers shared by the text calls (one thread, no reentrancy).
struct Scratch {
    // chars holds decoded text, placed the glyph positions from PlaceGlyphs, lines the ranges from
    // BreakLines, and bytes the copy of DrawTextA's text with prefixes removed.
    std::vector<fonts::TextChar> chars;
    std::vector<fonts::PlacedGlyph> placed;
    std::vector<fonts::TextLine> lines;
    std::vector<char> bytes;
};

// There is a single static Scratch, so each text call overwrites what an earlier call left in a
// buffer; a caller must be done with a buffer before another text call fills it.
Scratch& Buffers()
{
    static Scratch scratch;
    return scratch;
}

// * * * Pixel spans at a layout * * *

template <int N>
void FillSpan(std::uint8_t* row, int x0, int x1, std::uint32_t raw)
{
    // Fills pixels x0 to x1-1 of one row (x1 is exclusive). 2- and 4-byte pixels are written with
    // memcpy, so the row needs no alignment. 3-byte pixels take the low three bytes of raw, lowest
    // first: raw 0x00112233 writes 33 22 11. Any other N writes only the low byte, one byte per
    // pixel.
    if constexpr (N == 2) {
        std::uint16_t v = static_cast<std::uint16_t>(raw);
        std::uint8_t* p = row + 2 * x0;
        for (int x = x0; x < x1; ++x, p += 2) std::memcpy(p, &v, 2);
    } else if constexpr (N == 4) {
        std::uint8_t* p = row + 4 * x0;
        for (int x = x0; x < x1; ++x, p += 4) std::memcpy(p, &raw, 4);
    } else if constexpr (N == 3) {
        std::uint8_t* p = row + 3 * x0;
        for (int x = x0; x < x1; ++x, p += 3) {
            p[0] = static_cast<std::uint8_t>(raw);
            p[1] = static_cast<std::uint8_t>(raw >> 8);
            p[2] = static_cast<std::uint8_t>(raw >> 16);
        }
    } else {
        std::memset(row + x0, static_cast<int>(raw & 0xFF), static_cast<std::size_t>(x1 - x0));
    }
}

using SpanFiller = void (*)(std::uint8_t*, int, int, std::uint32_t);

SpanFiller FillerFor(const PixelLayout& layout)
{
    // Chosen once per line, so the span loops make no per-pixel layout test; any size other than
    // 2, 3 or 4 is filled as one byte per pixel.
    switch (BytesPerPixel(layout)) {
    case 2: return FillSpan<2>;
    case 3: return FillSpan<3>;
    case 4: return FillSpan<4>;
    default: return FillSpan<1>;
    }
}

// One line of text at (x, y) into the DC's target, clipped to clip (which
// lies inside the target). Returns the line's width.
int DrawLine(PlatformDc* dc, fonts::Font& font, const fonts::TextChar* chars, std::size_t count, int x, int y,
             const RECT& clip)
{
    Scratch& s = Buffers();
    // Glyphs are placed before the pixel and clip checks, so the width is returned for layout even
    // when nothing can be drawn.
    int width = fonts::PlaceGlyphs(font, chars, count, x, y, s.placed);
    if (!dc->pixels || clip.left >= clip.right || clip.top >= clip.bottom) return width;
    SpanFiller fill = FillerFor(dc->layout);
    std::uint8_t* base = dc->pixels;
    const int pitch = dc->pitch;
    // The row index is widened to ptrdiff_t before the multiply, so r * pitch is not computed in
    // int.
    auto row = [&](int r) { return base + static_cast<std::ptrdiff_t>(r) * pitch; };
    const fonts::Metrics& m = fonts::GetMetrics(font);
    const bool upright = fonts::Angle(font) == 0.0;

    // For an upright font the box is the line's width by the font height from (x, y), clipped;
    // with x=10, width=50 and clip.right=40 it fills columns 10 to 39. A rotated font instead
    // scans its rotated cell quad into spans.
    if (dc->bkMode == OPAQUE && width > 0) {
        std::uint32_t bk = PackColour(dc->layout, dc->bkColor);
        if (upright) {
            int x0 = std::max<int>(x, clip.left), x1 = std::min<int>(x + width, clip.right);
            int y0 = std::max<int>(y, clip.top), y1 = std::min<int>(y + m.height, clip.bottom);
            if (x0 < x1)
                for (int r = y0; r < y1; ++r) fill(row(r), x0, x1, bk);
        } else {
            fonts::ForEachQuadSpan(fonts::CellQuad(font, x, y, width), clip,
                                   [&](int r, int x0, int x1) { fill(row(r), x0, x1, bk); });
        }
    }

    std::uint32_t ink = PackColour(dc->layout, dc->textColor);
    for (const fonts::PlacedGlyph& p : s.placed) {
        const fonts::Glyph& g = *p.glyph;
        // Whole glyph inside the clip: no per-run tests.
        bool inside = p.x >= clip.left && p.y >= clip.top && p.x + g.width <= clip.right &&
                      p.y + g.height <= clip.bottom;
        if (inside) {
            // Each run is one row of covered pixels, with row and [x0, x1) given relative to the
            // glyph's placed top-left corner.
            for (const fonts::GlyphRun& run : g.runs) fill(row(p.y + run.row), p.x + run.x0, p.x + run.x1, ink);
            continue;
        }
        // For a partly clipped glyph, rows outside the clip are skipped and each remaining run is
        // trimmed at the left and right edges.
        for (const fonts::GlyphRun& run : g.runs) {
            int r = p.y + run.row;
            if (r < clip.top || r >= clip.bottom) continue;
            int x0 = std::max<int>(p.x + run.x0, clip.left), x1 = std::min<int>(p.x + run.x1, clip.right);
            if (x0 < x1) fill(row(r), x0, x1, ink);
        }
    }
    const fonts::FontSpec& spec = fonts::GetSpec(font);
    auto inkSpan = [&](int r, int x0, int x1) { fill(row(r), x0, x1, ink); };
    // Drawn after the glyphs so the lines lie over them; both are quads scanned by font_raster, so
    // they follow the font's rotation.
    if (spec.underline && width > 0) fonts::ForEachQuadSpan(fonts::UnderlineQuad(font, x, y, width), clip, inkSpan);
    if (spec.strikeOut && width > 0) fonts::ForEachQuadSpan(fonts::StrikeQuad(font, x, y, width), clip, inkSpan);
    return width;
}

// Serves as the clip for TextOutA and for DrawTextA with DT_NOCLIP.
RECT TargetRect(const PlatformDc* dc) { return RECT{0, 0, dc->width, dc->height}; }

// With no overlap the result is empty or inverted; DrawLine treats left >= right or top >= bottom
// as nothing to draw.
RECT Intersect(const RECT& a, const RECT& b)
{
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

const std::vector<fonts::FamilyInfo>& Families()
{
    // Read once on the first EnumFontsA and never refreshed.
    static std::vector<fonts::FamilyInfo> families = fonts::ListFamilies();
    return families;
}

}  // namespace

FontObject* AsFontObject(PlatformGdiObject* object)
{
    // Null handles and objects of any other kind give null, so any GDI object may be passed in.
    if (!object || object->kind != GdiKind::Font) return nullptr;
    return static_cast<FontObject*>(object->extra);
}

void FreeFontObject(PlatformGdiObject* object)
{
    if (FontObject* f = AsFontObject(object)) {
        delete f;
        // Clearing extra makes a second call find no FontObject and delete nothing.
        object->extra = nullptr;
    }
}

fonts::Font& DcFont(PlatformDc* dc)
{
    // Falls back to the default font when the DC has no font, the selected object is not a font,
    // or its font was not opened.
    if (dc && dc->font)
        if (FontObject* f = AsFontObject(dc->font))
            if (f->font) return *f->font;
    return DefaultFont();
}

}  // namespace ovPlatform::detail

// * * * Fonts * * *

HFONT CreateFontIndirectA(const LOGFONTA* logFont)
{
    if (!logFont) return nullptr;
    auto* object = new PlatformGdiObject();
    object->magic = kGdiObjectMagic;
    object->kind = GdiKind::Font;
    // The FontObject keeps a copy of the LOGFONTA beside the opened font; FreeFontObject deletes
    // it.
    object->extra = new FontObject{*logFont, fonts::OpenFont(SpecOf(*logFont))};
    return object;
}

BOOL GetTextMetricsA(HDC handle, TEXTMETRICA* tm)
{
    PlatformDc* dc = AsDc(handle);
    if (!dc || !tm) return FALSE;
    fonts::Font& font = DcFont(dc);
    const fonts::Metrics& m = fonts::GetMetrics(font);
    const fonts::FontSpec& spec = fonts::GetSpec(font);
    *tm = TEXTMETRICA{};
    tm->tmHeight = m.height;
    tm->tmAscent = m.ascent;
    tm->tmDescent = m.descent;
    tm->tmInternalLeading = m.internalLeading;
    // Fields not set below, such as overhang and the character range, stay 0 from the reset above.
    tm->tmExternalLeading = 0;
    tm->tmAveCharWidth = m.averageWidth;
    tm->tmMaxCharWidth = m.maxWidth;
    tm->tmWeight = m.weight;
    tm->tmItalic = spec.italic ? 1 : 0;
    tm->tmUnderlined = spec.underline ? 1 : 0;
    tm->tmStruckOut = spec.strikeOut ? 1 : 0;
    tm->tmCharSet = m.charSet;
    return TRUE;
}

int EnumFontsA(HDC, const char* face, FONTENUMPROCA callback, LPARAM data)
{
    if (!callback) return 0;
    // Without a callback the result is 0. Otherwise it is the last callback's value, or 1 when no
    // family matches.
    int result = 1;
    for (const fonts::FamilyInfo& family : Families()) {
        if (face && family.name != face) continue;
        LOGFONTA lf{};
        lf.lfHeight = kEnumHeight;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = family.charSet;
        // At most LF_FACESIZE-1 bytes are copied into the zeroed record, so the name stays
        // terminated.
        std::memcpy(lf.lfFaceName, family.name.data(), std::min<std::size_t>(family.name.size(), LF_FACESIZE - 1));
        TEXTMETRICA tm{};
        tm.tmWeight = FW_NORMAL;
        tm.tmCharSet = family.charSet;
        result = callback(&lf, &tm, TRUETYPE_FONTTYPE, data);
        // With a face name, only the exact match is reported, once. With none, every family is
        // reported until the callback returns 0.
        if (result == 0 || face) break;
    }
    return result;
}

// * * * Text * * *

BOOL TextOutA(HDC handle, int x, int y, const char* text, int count)
{
    PlatformDc* dc = AsDc(handle);
    // A count of 0 succeeds with a null text and draws nothing.
    if (!dc || count < 0 || (!text && count > 0)) return FALSE;
    if (count == 0) return TRUE;
    // The backend sees the raw bytes before drawing, and only once the platform has started.
    if (IsStarted()) {
        Backend& b = CurrentBackend();
        b.TextDrawn(b, x, y, text, count);
    }
    Scratch& s = Buffers();
    fonts::DecodeSjis(text, static_cast<std::size_t>(count), s.chars);
    DrawLine(dc, DcFont(dc), s.chars.data(), s.chars.size(), x, y, TargetRect(dc));
    return TRUE;
}

BOOL TextCoverageA(HDC handle, int x, int y, const char* text, int count, BYTE* image, int pitch, int width,
                   int height)
{
    PlatformDc* dc = AsDc(handle);
    // pitch >= width keeps each row of width coverage bytes from running into the next.
    if (!dc || count < 0 || (!text && count > 0) || !image || width < 0 || height < 0 || pitch < width) return FALSE;
    Scratch& s = Buffers();
    fonts::DecodeSjis(text ? text : "", static_cast<std::size_t>(count), s.chars);
    fonts::RenderCoverage(DcFont(dc), s.chars.data(), s.chars.size(), x, y, image, pitch, width, height);
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC handle, const char* text, int count, SIZE* size)
{
    PlatformDc* dc = AsDc(handle);
    if (!dc || !size || count < 0 || (!text && count > 0)) return FALSE;
    fonts::Font& font = DcFont(dc);
    Scratch& s = Buffers();
    fonts::DecodeSjis(text ? text : "", static_cast<std::size_t>(count), s.chars);
    size->cx = fonts::TextWidth(font, s.chars.data(), s.chars.size());
    size->cy = fonts::GetMetrics(font).height;
    return TRUE;
}

int DrawTextA(HDC handle, const char* text, int count, RECT* rect, UINT format)
{
    PlatformDc* dc = AsDc(handle);
    if (!dc || !text || !rect) return 0;
    // A negative count means the text is read up to its terminating zero.
    std::size_t length = count < 0 ? std::strlen(text) : static_cast<std::size_t>(count);
    Scratch& s = Buffers();
    const char* bytes = text;
    if (!(format & DT_NOPREFIX)) {
        // "&x" shows x, "&&" shows "&"; a lone "&" at the end vanishes.
        s.bytes.clear();
        const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
        // For "A&&B", i=1 is '&', i moves to 2 and '&' is kept, giving "A&B". After a lead byte
        // the trail byte is copied unchanged, so a trail byte equal to '&' is never taken as a
        // prefix.
        for (std::size_t i = 0; i < length; ++i) {
            if (p[i] == '&') {
                if (++i >= length) break;
            }
            s.bytes.push_back(static_cast<char>(p[i]));
            if (IsSjisLeadByte(p[i]) && i + 1 < length) s.bytes.push_back(static_cast<char>(p[++i]));
        }
        // s.bytes has no terminator; length carries its size.
        bytes = s.bytes.data();
        length = s.bytes.size();
    }
    fonts::Font& font = DcFont(dc);
    const int lineHeight = fonts::GetMetrics(font).height;
    fonts::DecodeSjis(bytes, length, s.chars);
    // The lines refer to s.chars; DrawLine reuses only the placement buffer.
    fonts::BreakLines(font, s.chars.data(), s.chars.size(), rect->right - rect->left, (format & DT_WORDBREAK) != 0,
                      s.lines);
    // Counts every line, including ones later clipped away; 3 lines of a 16-pixel font give 48.
    const int height = static_cast<int>(s.lines.size()) * lineHeight;
    // Only measures: the rect grows to the widest line and the total height, and nothing is drawn.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const fonts::TextLine& line : s.lines) widest = std::max(widest, line.width);
        rect->right = rect->left + widest;
        rect->bottom = rect->top + height;
        return height;
    }
    // Without DT_NOCLIP, drawing stays inside both the rectangle and the target.
    RECT clip = (format & DT_NOCLIP) ? TargetRect(dc) : Intersect(*rect, TargetRect(dc));
    int y = rect->top;
    for (const fonts::TextLine& line : s.lines) {
        int x = rect->left;
        if (format & DT_CENTER) x = rect->left + (rect->right - rect->left - line.width) / 2;
        else if (format & DT_RIGHT) x = rect->right - line.width;
        // An upright line below the clip cannot show, and neither can the lines after it. Rotated
        // lines turn about their own start and may still reach the clip, so all of them are drawn.
        if (y >= clip.bottom && fonts::Angle(font) == 0.0) break;
        DrawLine(dc, font, s.chars.data() + line.begin, line.end - line.begin, x, y, clip);
        y += lineHeight;
    }
    return height;
}
