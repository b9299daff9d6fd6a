// draw/text/layout.cpp - the engine's own Japanese text layout: wrapping with
// hanging punctuation, shadow and thickening, anti-aliasing by a 2:1
// reduction with coverage, and the character-by-character reveal.
//
// Plain layout (FlowText) draws each character with GDI into the Font object
// at its place. Smooth layout (SmoothText) draws each line segment at double
// size from the left edge of the font buffer and, when the segment ends (at
// the right limit, at the buffer's width or at "\n"), reduces it into the
// Font object with a 3 x 3 coverage window; pixels at the edge of a stroke
// are mixed with what is on the back buffer at that moment. Either way the
// box that holds the text is then copied keyed onto the back buffer, unless a
// Compose call asked only for the composition.
//
// Beyond the design: at most 3199 characters are recorded (later ones are
// still drawn; RevealText then shows them with the whole box); a lead byte
// just before the terminator is a character of its own, so nothing is read
// past the text; a character that does not fit on an empty line ends the
// layout at once (every further line would give it back again, empty); a
// glyph that alone fills the font buffer is kept, clipped, instead of being
// given back for ever; a segment is reduced from at most the buffer's width,
// and a character that hangs across the buffer's end is reduced as a
// segment of its own, drawn again at the buffer's start, so it is never cut;
// ReduceLine clips its source to the buffer's lock size and its destination
// to the surfaces, and takes the pixel layout from the lock's bit count
// (16, 24, 32; anything else returns 0); the wrap and stop limits are never
// changed by the box growing; pen positions are worked in 64 bits, and a
// character drawn too far from any surface for the text calls' integers is
// skipped; near-black colours are raised in copies (the open text keeps the
// caller's); a call restores the open text's colours and background mode
// along with its font. The line-start table holds "）" (a closing bracket),
// not "（".
// Between segments only the buffer's rows a segment can have drawn in are
// cleared (the whole buffer is cleared when the call starts). 16-bit pixels
// are reduced with vector kernels (AVX2 where the processor has it).
// DEPENDENCIES: draw/text/text.h (open-text state), draw/draw.h (Put,
// ClearObject, Clip), platform/gdi_text.h, ovSystem::FrameDelta.

#include "draw/draw.h"
#include "draw/text/text.h"
#include "system/sjis_text.h"
#include "system/system.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ovDraw {

RECT CharacterBoxes[ov::MAX_CHAR_BOXES];
int detail::ReduceKernel = 0;
int CharacterCount = 1;
int RevealCount = 0;
float RevealTimer = 0.0f;

namespace {

// Characters that may not begin a line: at the right limit they hang past it.
constexpr const char* kLineStartProhibited[] = {
    "\x81" "A",  // 、
    "\x81" "B",  // 。
    "\x81" "C",  // ，
    "\x81" "D",  // ．
    "\x81" "E",  // ・
    "\x81" "c",  // …
    "\x81" "d",  // ‥
    "\x81" "h",  // ”
    "\x81" "f",  // ’
    "\x81" "j",  // ）
    "\x81" "v",  // 」
    ",",
    ".",
    "\x81" "@",  // full-width space
    " ",
};

bool LineStartProhibited(const unsigned char* p, int length)
{
    for (const char* s : kLineStartProhibited)
        if (static_cast<int>(std::strlen(s)) == length && std::memcmp(s, p, static_cast<std::size_t>(length)) == 0)
            return true;
    return false;
}

// Bytes of the character at p: 2 for a lead byte with a trail byte, else 1.
int CharacterLength(const unsigned char* p) { return (ov::IsLeadByte(p[0]) && p[1] != 0) ? 2 : 1; }

int Clamp32(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// A colour whose red, green and blue are all below 16 would come out as the
// colour key black on a 5-bit channel: raise it to (16, 16, 16). The layout
// draws with raised copies; the open text keeps the caller's colours.
COLORREF Raised(COLORREF c)
{
    if (GetRValue(c) < 16 && GetGValue(c) < 16 && GetBValue(c) < 16) return RGB(16, 16, 16);
    return c;
}

// Where text was open when a layout call began, so the call can leave it so.
struct OpenPlace {
    IDirectDrawSurface* surface;  // null: text was closed
    int height;
    int bkMode;
};

OpenPlace LeaveOpenText()
{
    OpenPlace place{TextState.surface, TextState.height, OPAQUE};
    if (TextState.dc) {
        place.bkMode = SetBkMode(TextState.dc, TRANSPARENT);
        if (place.bkMode != TRANSPARENT && place.bkMode != OPAQUE) place.bkMode = OPAQUE;
    }
    detail::CloseText();
    return place;
}

void ReturnOpenText(const OpenPlace& place)
{
    if (!place.surface) {
        detail::CloseText();
        return;
    }
    detail::OpenText(place.surface, place.height);
    if (!TextState.dc) return;
    SetTextColor(TextState.dc, TextState.textColor);
    SetBkColor(TextState.dc, TextState.backColor);
    SetBkMode(TextState.dc, place.bkMode);
}

// Text open on surface with a transparent background, for composing.
HDC OpenForLayout(IDirectDrawSurface* surface, int height)
{
    detail::OpenText(surface, height);
    if (TextState.dc) SetBkMode(TextState.dc, TRANSPARENT);
    return TextState.dc;
}

struct Style {
    bool shadow, widen, heighten;
    int spacing;
    COLORREF ink, shade;  // the text and shadow colours, near-black raised
    explicit Style(int flags)
        : shadow((flags & TEXT_SHADOW) != 0), widen((flags & TEXT_WIDEN) != 0),
          heighten((flags & TEXT_HEIGHTEN) != 0), spacing(flags & TEXT_SPACING_MASK),
          ink(Raised(TextState.textColor)), shade(Raised(TextState.backColor))
    {
    }
};

// Draws far beyond any surface are skipped: their coordinates would not
// fit the text calls' integers, and nothing of them could show. (Any bound
// far beyond a surface and far inside the integers does: its exact value,
// and whether it counts as near or far, cannot change a pixel.)
constexpr long long kFarAway = 1LL << 28;

void TextAt(HDC dc, long long x, long long y, const char* s, int length)
{
    if (x < -kFarAway || x > kFarAway || y < -kFarAway || y > kFarAway) return;
    TextOutA(dc, static_cast<int>(x), static_cast<int>(y), s, length);
}

// One character at (gx, gy): the shadow at (gx + a, gy + b) in the
// background colour, then the character, widened and heightened by a unit.
void DrawCharacter(HDC dc, long long gx, long long gy, const unsigned char* p, int length, const Style& style, int a,
                   int b)
{
    const char* s = reinterpret_cast<const char*>(p);
    if (style.shadow) {
        SetTextColor(dc, style.shade);
        TextAt(dc, gx + a, gy + b, s, length);
    }
    SetTextColor(dc, style.ink);
    TextAt(dc, gx, gy, s, length);
    if (style.widen) {
        TextAt(dc, gx + 1, gy, s, length);
        if (style.heighten) TextAt(dc, gx + 1, gy + 1, s, length);
    }
    if (style.heighten) TextAt(dc, gx, gy + 1, s, length);
}

// Records a character's box; false when the table is full (the character is
// drawn all the same).
bool Record(long long left, long long top, long long right, long long bottom)
{
    if (CharacterCount < 1 || CharacterCount >= ov::MAX_CHAR_BOXES) return false;
    CharacterBoxes[CharacterCount++] = RECT{Clamp32(left), Clamp32(top), Clamp32(right), Clamp32(bottom)};
    return true;
}

void ExtendBox(long long right, long long bottom)
{
    RECT& box = CharacterBoxes[0];
    box.right = std::max<LONG>(box.right, Clamp32(right));
    box.bottom = std::max<LONG>(box.bottom, Clamp32(bottom));
}

void CopyBox()
{
    const RECT& box = CharacterBoxes[0];
    Put(box.left, box.top, OBJECT_FONT, box.left, box.top, box.right, box.bottom);
}

void StartBoxes(int x, int y)
{
    CharacterBoxes[0] = RECT{x, y, x, y};
    CharacterCount = 1;
}

void FinishLayout()
{
    RevealCount = 0;
    RevealTimer = 0.0f;
    TextCopyFlag = 1;
}

bool LayoutReady()
{
    return FontDescription != nullptr && BackBuffer != nullptr && Objects[OBJECT_FONT].surface != nullptr;
}

}  // namespace

// * * * Wrapped text * * *

void FlowText(int x, int y, int right, int bottom, const char* text, int flags)
{
    if (!LayoutReady()) {
        TextCopyFlag = 1;
        return;
    }
    const Style style(flags);
    ClearObject(OBJECT_FONT);
    const OpenPlace place = LeaveOpenText();
    HDC dc = OpenForLayout(Objects[OBJECT_FONT].surface, place.height);

    long long penX = x, penY = y;
    long long lineHeight = static_cast<long long>(place.height) + style.spacing;
    StartBoxes(x, y);
    const int shadowX = style.widen ? 2 : 1, shadowY = style.heighten ? 2 : 1;

    const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (dc && *p) {
        const int length = CharacterLength(p);
        const bool newline = length == 1 && *p == '\n';
        long long w = 0, h = 0;
        if (!newline) {
            SIZE size{};
            GetTextExtentPoint32A(dc, reinterpret_cast<const char*>(p), length, &size);
            w = size.cx;
            h = size.cy;
        }
        if (style.shadow) ++w, ++h;
        if (style.widen) ++w;
        if (style.heighten) ++h;

        const long long left = penX;
        const bool recorded = Record(left, penY, left + w, penY + h);
        penX += w;
        lineHeight = std::max(lineHeight, h);

        if (penX > right || newline) {
            if (recorded) --CharacterCount;
            bool consumed = newline;
            if (!newline && LineStartProhibited(p, length)) {
                // It hangs past the limit rather than begin the next line.
                DrawCharacter(dc, left, penY, p, length, style, shadowX, shadowY);
                ExtendBox(left + w, penY + h);
                consumed = true;
            }
            // Given back on an empty line, it would be given back on every line.
            if (!consumed && left == x) break;
            if (consumed) p += length;
            penX = x;
            penY += lineHeight;
            if (penY + lineHeight >= bottom) break;
            continue;
        }
        DrawCharacter(dc, left, penY, p, length, style, shadowX, shadowY);
        ExtendBox(left + w, penY + h);
        p += length;
    }

    detail::CloseText();
    if (TextCopyFlag == 1) CopyBox();
    ReturnOpenText(place);
    FinishLayout();
}

void ComposeText(int x, int y, int right, int bottom, const char* text, int flags)
{
    TextCopyFlag = 0;
    FlowText(x, y, right, bottom, text, flags);
}

// * * * Anti-aliased text * * *

namespace {

// The state of one SmoothText call.
struct SmoothLayout {
    long long px, py;   // screen position where the current segment starts
    long long L;        // buffer position of the next character (double-size units)
    long long H2;       // the line's height in buffer units
    int bottom;
    int bufferWidth;
    IDirectDrawSurface* buffer;
    int height;         // the buffer font's height
    long long dirtyRows;  // the buffer's rows the segment's characters can have drawn in

    // Empties the rows the segment drew in. Glyphs stay inside their cells
    // (drawn at most 3 rows down); twice the cell is a wide margin, and the
    // rest of the buffer is still 0 from the last clear.
    void ClearDrawnRows()
    {
        const long long rows = std::min<long long>(dirtyRows, Objects[OBJECT_FONT_BUFFER].height);
        dirtyRows = 0;
        if (rows <= 0) return;
        RECT rect{0, 0, bufferWidth, static_cast<LONG>(rows)};
        DDBLTFX fx{};
        fx.dwSize = sizeof(fx);
        fx.dwFillColor = 0;
        buffer->Blt(&rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    }

    // Reduce the segment, cut at bottom, into the Font object.
    void Flush(bool reopen)
    {
        detail::CloseText();
        long long h = H2;
        if (py + (H2 >> 1) > bottom) h -= 2 * (py + (H2 >> 1) - bottom);
        ExtendBox(px + (L >> 1), py + (h >> 1));
        ReduceLine(Clamp32(px), Clamp32(py), 0, 0, static_cast<int>(std::min<long long>(L, bufferWidth)),
                   Clamp32(h));
        if (reopen) {
            ClearDrawnRows();
            OpenForLayout(buffer, height);
        }
    }
};

}  // namespace

void SmoothText(int x, int y, int right, int bottom, const char* text, int flags)
{
    if (!LayoutReady() || !Objects[OBJECT_FONT_BUFFER].surface) {
        TextCopyFlag = 1;
        return;
    }
    const Style style(flags);
    ClearObject(OBJECT_FONT);
    const OpenPlace place = LeaveOpenText();
    ClearObject(OBJECT_FONT_BUFFER);

    SmoothLayout s{};
    s.buffer = Objects[OBJECT_FONT_BUFFER].surface;
    s.bufferWidth = Objects[OBJECT_FONT_BUFFER].width;
    s.height = place.height;
    s.bottom = bottom;
    s.px = x;
    s.py = y;
    s.L = 0;
    const long long baseHeight = static_cast<long long>(place.height) + style.spacing;
    s.H2 = baseHeight;
    OpenForLayout(s.buffer, s.height);
    StartBoxes(x, y);
    const int shadowX = style.widen ? 3 : 2, shadowY = style.heighten ? 3 : 2;

    bool leftover = false;  // a glyph was drawn into the buffer and never flushed
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*p) {
        const int length = CharacterLength(p);
        const bool newline = length == 1 && *p == '\n';
        long long W = 0, H = 0;
        // Draws the character into the buffer at `at` and measures it.
        const auto drawAt = [&](long long at) {
            HDC dc = TextState.dc;
            if (newline || !dc) return;
            DrawCharacter(dc, at, 0, p, length, style, shadowX, shadowY);
            SIZE size{};
            GetTextExtentPoint32A(dc, reinterpret_cast<const char*>(p), length, &size);
            W = size.cx;
            H = size.cy;
            s.dirtyRows = std::max(s.dirtyRows, 2 * H + 8);
        };
        drawAt(s.L);
        W += W & 1;
        H += H & 1;
        if (style.shadow) W += 2, H += 2;
        if (style.widen) ++W;
        if (style.heighten) ++H;

        const long long before = s.L;
        const bool recorded =
            Record(s.px + (before >> 1), s.py, s.px + (before >> 1) + (W >> 1), s.py + (H >> 1));
        s.L += W;
        s.H2 = std::max(s.H2, H);

        const bool atRight = s.px + (s.L >> 1) >= right;
        const bool bufferFull = s.L >= s.bufferWidth;
        if (atRight || bufferFull || newline) {
            if (recorded) --CharacterCount;
            bool consumed = newline;
            const bool hangs = atRight && !newline && LineStartProhibited(p, length);
            if (hangs) consumed = true;
            // A glyph that fills the buffer alone is kept, clipped: given
            // back, it would come back to the same empty buffer for ever.
            if (!consumed && !atRight && before == 0) consumed = true;
            if (!consumed && before == 0 && s.px == x) {
                // It fits on no line. The empty lines that would follow until
                // bottom only reach the box's bottom down: extend it so.
                const long long step = s.H2 >> 1;
                if (step > 0 && s.py < bottom) {
                    const long long last = s.py + step * ((bottom - 1 - s.py) / step);
                    ExtendBox(s.px, std::min<long long>(bottom, last + step));
                }
                s.L = 0;
                leftover = true;
                break;
            }
            if (!consumed) s.L = before;
            if (hangs && before > 0 && s.L > s.bufferWidth) {
                // It hangs across the buffer's end: reduce the characters
                // before it, then draw it again alone at the buffer's start,
                // so that the one character that may hang is never cut. (One
                // that ends exactly at the end, or stands alone, gives the
                // same pixels either way.)
                const long long whole = W;
                s.L = before;
                s.Flush(true);
                s.px += before >> 1;
                drawAt(0);
                s.L = whole;
                W = whole;
            }
            s.Flush(true);
            s.px += s.L >> 1;
            if (s.px + (W >> 1) >= right || newline) {
                s.px = x;
                s.py += s.H2 >> 1;
            }
            s.L = 0;
            s.H2 = baseHeight;
            if (consumed) p += length;
            if (s.py >= bottom) break;
            continue;
        }
        p += length;
    }
    if (s.L != 0) s.Flush(false);

    detail::CloseText();
    if (leftover) ClearObject(OBJECT_FONT_BUFFER);
    if (TextCopyFlag == 1) CopyBox();
    ReturnOpenText(place);
    FinishLayout();
}

void ComposeSmoothText(int x, int y, int right, int bottom, const char* text, int flags)
{
    TextCopyFlag = 0;
    SmoothText(x, y, right, bottom, text, flags);
}

// * * * 2:1 reduction with coverage * * *
//
// Each source pixel is spread into a 64-bit word of four 16-bit lanes: red,
// green, blue and 1 when the pixel is not 0 (covered). Adding words adds the
// channels and counts the covered pixels at once; nine 8-bit samples, the
// full-intensity sample and eight background samples stay far below a lane's
// limit. A source row is summed over the three columns of every window once,
// so each row serves both destination rows whose windows take it.

namespace {

struct Locked {
    IDirectDrawSurface* surface = nullptr;
    DDSURFACEDESC desc{};
    bool Lock(IDirectDrawSurface* s)
    {
        desc = DDSURFACEDESC{};
        desc.dwSize = sizeof(desc);
        if (!s || FAILED(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr)) || !desc.lpSurface) return false;
        surface = s;
        return true;
    }
    void Unlock()
    {
        if (surface) surface->Unlock(nullptr);
        surface = nullptr;
    }
    std::uint8_t* Row(long long y) const { return static_cast<std::uint8_t*>(desc.lpSurface) + y * desc.lPitch; }
    int Bits() const { return static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount); }
    long long Width() const { return desc.dwWidth; }
    long long Height() const { return desc.dwHeight; }
};

// The three surfaces of a reduction, unlocked in the order they were locked.
struct LockSet {
    Locked source, font, back;
    ~LockSet()
    {
        source.Unlock();
        font.Unlock();
        back.Unlock();
    }
};

constexpr std::uint64_t kCovered = std::uint64_t{1} << 48;
constexpr std::uint64_t kLanes = 0x0000'FFFF'FFFF'FFFFull;  // the three channel lanes

// A pixel layout: how to spread a pixel and pack three channels back.
struct Layout {
    int bytes;          // 2, 3 or 4
    unsigned shift[3];  // 16 and 32 bits: where red, green and blue sit
    std::uint32_t max;  // a full-intensity sample: 31 or 255

    template <int Bytes>
    std::uint64_t Spread(const std::uint8_t* p) const
    {
        std::uint32_t r, g, b;
        bool covered;
        if constexpr (Bytes == 3) {
            r = p[0];
            g = p[1];
            b = p[2];
            covered = (r | g | b) != 0;
        } else {
            std::uint32_t v;
            if constexpr (Bytes == 2) {
                std::uint16_t v16;
                std::memcpy(&v16, p, 2);
                v = v16;
            } else {
                std::memcpy(&v, p, 4);
            }
            r = (v >> shift[0]) & max;
            g = (v >> shift[1]) & max;
            b = (v >> shift[2]) & max;
            covered = v != 0;
        }
        return r | (std::uint64_t{g} << 16) | (std::uint64_t{b} << 32) | (covered ? kCovered : 0);
    }
    template <int Bytes>
    void Pack(std::uint8_t* p, std::uint32_t r, std::uint32_t g, std::uint32_t b) const
    {
        if constexpr (Bytes == 3) {
            p[0] = static_cast<std::uint8_t>(r);
            p[1] = static_cast<std::uint8_t>(g);
            p[2] = static_cast<std::uint8_t>(b);
        } else {
            const std::uint32_t v = (r << shift[0]) | (g << shift[1]) | (b << shift[2]);
            if constexpr (Bytes == 2) {
                const std::uint16_t v16 = static_cast<std::uint16_t>(v);
                std::memcpy(p, &v16, 2);
            } else {
                std::memcpy(p, &v, 4);
            }
        }
    }
};

bool LayoutFor(int bits, Layout* layout)
{
    switch (bits) {
    case 16:
        *layout = Layout{2, {PixelFormat.redShift5, PixelFormat.greenShift5, PixelFormat.blueShift5}, 31};
        return true;
    case 24:
        *layout = Layout{3, {0, 0, 0}, 255};
        return true;
    case 32:
        *layout = Layout{4, {PixelFormat.redShift, PixelFormat.greenShift, PixelFormat.blueShift}, 255};
        return true;
    default:
        return false;
    }
}

// Work rows, grown to the widest reduction seen and kept.
struct ReduceScratch {
    std::vector<std::uint64_t> rows[3];  // window rows: the three columns around each centre, summed
};

ReduceScratch& Scratch()
{
    static ReduceScratch scratch;
    return scratch;
}

// Sums, for each destination column i, the spread pixels of source row r at
// columns c - 1, c, c + 1 (c = left + 2i), leaving out c - 1 at i = 0 and
// columns past the source's width. Walked in pairs (c, c + 1): window i is
// the pair plus the odd pixel of the pair before. Text rows are mostly
// empty, so a pair of 0 pixels costs one load and one test.
template <int Bytes>
void SumRow(const Layout& layout, const std::uint8_t* row, long long left, long long w, long long sourceWidth,
            std::uint64_t* out)
{
    const std::uint8_t* p = row + left * Bytes;
    // Pairs whose odd pixel lies inside the source; the last pair may lack it.
    const long long pairs = std::min(w, (sourceWidth - left) >> 1);
    std::uint64_t previousOdd = 0;
    long long i = 0;
    for (; i < pairs; ++i, p += 2 * Bytes) {
        if (i + 4 <= pairs) {
            // Four pairs at a time across the empty stretches.
            std::uint64_t words[Bytes];
            std::memcpy(words, p, sizeof(words));
            std::uint64_t any = 0;
            for (std::uint64_t word : words) any |= word;
            if (any == 0) {
                out[i] = previousOdd;
                out[i + 1] = out[i + 2] = out[i + 3] = 0;
                previousOdd = 0;
                i += 3;
                p += 6 * Bytes;
                continue;
            }
        }
        std::uint64_t both = 0;
        std::memcpy(&both, p, 2 * Bytes);
        if (both == 0) {
            out[i] = previousOdd;
            previousOdd = 0;
            continue;
        }
        const std::uint64_t odd = layout.Spread<Bytes>(p + Bytes);
        out[i] = layout.Spread<Bytes>(p) + odd + previousOdd;
        previousOdd = odd;
    }
    for (; i < w; ++i, p += 2 * Bytes) {  // a centre at the source's last column
        out[i] = layout.Spread<Bytes>(p) + previousOdd;
        previousOdd = 0;
    }
}

template <int Bytes>
void Reduce(const Layout& layout, const Locked& source, const Locked& font, const Locked& back, long long dx,
            long long dy, long long sl, long long st, long long w, long long h)
{
    const Layout& fixed = layout;
    ReduceScratch& scratch = Scratch();
    for (auto& row : scratch.rows)
        if (row.size() < static_cast<std::size_t>(w)) row.resize(static_cast<std::size_t>(w));
    const long long sourceWidth = source.Width(), sourceHeight = source.Height();
    const std::uint64_t maxSample = fixed.max | (std::uint64_t{fixed.max} << 16) | (std::uint64_t{fixed.max} << 32);

    // above, centre, below: the summed rows r - 1, r, r + 1 (null when left out).
    std::uint64_t* above = nullptr;
    std::uint64_t* centre = scratch.rows[0].data();
    std::uint64_t* below = scratch.rows[1].data();
    std::uint64_t* spare = scratch.rows[2].data();
    std::uint32_t underRaw = 0;  // the back buffer is mostly one colour: spread each value once
    std::uint64_t underSpread = 0;
    SumRow<Bytes>(fixed, source.Row(st), sl, w, sourceWidth, centre);
    for (long long j = 0; j < h; ++j) {
        const long long r = st + 2 * j;
        const bool hasBelow = r + 1 < sourceHeight;
        if (hasBelow) SumRow<Bytes>(fixed, source.Row(r + 1), sl, w, sourceWidth, below);
        std::uint8_t* out = font.Row(dy + j) + dx * Bytes;
        const std::uint8_t* under = back.Row(dy + j) + dx * Bytes;
        for (long long i = 0; i < w; ++i) {
            std::uint64_t sum = centre[i];
            if (above) sum += above[i];
            if (hasBelow) sum += below[i];
            const std::uint32_t n = static_cast<std::uint32_t>(sum >> 48);
            if (n == 0) continue;  // nothing covered: stays transparent
            std::uint64_t t = (sum & kLanes) + maxSample;
            if (n < 8) {
                std::uint32_t raw = 0;
                std::memcpy(&raw, under + i * Bytes, Bytes);
                if (raw != underRaw) {
                    underRaw = raw;
                    underSpread = fixed.Spread<Bytes>(under + i * Bytes) & kLanes;
                }
                t += (8 - n) * underSpread;
            }
            const std::uint32_t red = std::min<std::uint32_t>((t >> 3) & 0x1FFF, fixed.max);
            const std::uint32_t green = std::min<std::uint32_t>((t >> 19) & 0x1FFF, fixed.max);
            const std::uint32_t blue = std::min<std::uint32_t>((t >> 35) & 0x1FFF, fixed.max);
            fixed.Pack<Bytes>(out + i * Bytes, red, green, blue);
        }
        if (j + 1 >= h) break;
        // Row r + 1 is the next window's top row; row r + 2 its centre.
        std::uint64_t* nextCentre = above ? above : spare;
        const long long next = r + 2;
        SumRow<Bytes>(fixed, source.Row(next), sl, w, sourceWidth, nextCentre);
        above = hasBelow ? below : nullptr;
        below = centre;
        centre = nextCentre;
    }
}

// * * * The 16-bit path, a vector of windows at a time * * *
// The same sums kept per channel in the 32-bit lanes of vectors (the
// compiler's vector types: SSE2 on any x86-64, AVX2 where the processor has
// it). A source row is read as pairs of pixels (2i, 2i + 1) from the window
// centres' start: window i is the pair plus the odd pixel of the pair before
// (0 for the first window and past the source's width).

// Every function below is inlined into one of the two kernels, so a vector
// never crosses a call: the warning about 256-bit arguments does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

using U32x4 = std::uint32_t __attribute__((vector_size(16)));
using U16x4 = std::uint16_t __attribute__((vector_size(8)));
using U16x8 = std::uint16_t __attribute__((vector_size(16)));
using U32x8 = std::uint32_t __attribute__((vector_size(32)));
using U16x16 = std::uint16_t __attribute__((vector_size(32)));

struct Lanes4 {
    static constexpr int L = 4;
    using U32 = U32x4;
    using U16 = U16x4;        // L pixels
    using U16Pairs = U16x8;   // L pairs of pixels
    // [previous's last lane, a's lanes 0 .. L - 2]
    static inline __attribute__((always_inline)) U32 AfterPrevious(U32 a, U32 previous) { return __builtin_shufflevector(a, previous, 7, 0, 1, 2); }
};

struct Lanes8 {
    static constexpr int L = 8;
    using U32 = U32x8;
    using U16 = U16x8;
    using U16Pairs = U16x16;
    static inline __attribute__((always_inline)) U32 AfterPrevious(U32 a, U32 previous)
    {
        return __builtin_shufflevector(a, previous, 15, 0, 1, 2, 3, 4, 5, 6);
    }
};

struct Fast16Scratch {
    std::vector<std::uint16_t> pixels;        // one source row, padded with 0
    std::vector<std::uint32_t> window[4][4];  // [row slot][channel]: window sums; slot 3 stays 0
    std::size_t width = 0;                    // windows the rows hold
};

Fast16Scratch& Fast16()
{
    static Fast16Scratch scratch;
    return scratch;
}

template <class V>
inline __attribute__((always_inline)) V LoadV(const void* p)
{
    V v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

// The three rows' window sums of channel c at windows i.. (one vector).
template <class U32>
inline __attribute__((always_inline)) U32 WindowSum(std::uint32_t* const* above, std::uint32_t* const* centre,
                                                    std::uint32_t* const* lower, int c, long long i)
{
    return LoadV<U32>(above[c] + i) + LoadV<U32>(centre[c] + i) + LoadV<U32>(lower[c] + i);
}

// Window sums of one source row into sums[0..3] (red, green, blue, covered).
template <class T>
inline __attribute__((always_inline)) void SumRow16(const Layout& layout, const std::uint8_t* row, long long left,
                                                    long long w, long long sourceWidth, Fast16Scratch& s,
                                                    std::uint32_t* const* sums)
{
    using U32 = typename T::U32;
    const long long valid = std::min(2 * w, sourceWidth - left);
    const std::size_t padded = static_cast<std::size_t>(2 * w + 2 * T::L);
    std::uint16_t* px = s.pixels.data();
    std::memcpy(px, row + left * 2, static_cast<std::size_t>(valid) * 2);
    std::memset(px + valid, 0, (padded - static_cast<std::size_t>(valid)) * 2);
    const std::uint32_t mask = layout.max | (layout.max << 16);
    U32 previous[4] = {};
    for (long long i = 0; i < w; i += T::L) {
        const U32 pairs = LoadV<U32>(px + 2 * i);
        const U32 covered = reinterpret_cast<U32>((LoadV<typename T::U16Pairs>(px + 2 * i) != 0) & 1);
        const U32 channel[4] = {(pairs >> layout.shift[0]) & mask, (pairs >> layout.shift[1]) & mask,
                                (pairs >> layout.shift[2]) & mask, covered};
        for (int c = 0; c < 4; ++c) {
            const U32 odd = channel[c] >> 16;
            const U32 sum = (channel[c] & 0xFFFF) + odd + T::AfterPrevious(odd, previous[c]);
            previous[c] = odd;
            std::memcpy(sums[c] + i, &sum, sizeof(sum));
        }
    }
}

template <class T>
inline __attribute__((always_inline)) void Reduce16(const Layout& layout, const Locked& source, const Locked& font,
                                                    const Locked& back, long long dx, long long dy, long long sl,
                                                    long long st, long long w, long long h)
{
    using U32 = typename T::U32;
    using U16 = typename T::U16;
    Fast16Scratch& s = Fast16();
    const std::size_t rowSize = static_cast<std::size_t>(2 * w + 32);
    if (s.pixels.size() < rowSize) s.pixels.assign(rowSize, 0);
    if (s.width < static_cast<std::size_t>(w) + 16) {
        s.width = static_cast<std::size_t>(w) + 16;
        for (auto& slot : s.window)
            for (auto& c : slot) c.assign(s.width, 0);
    }
    std::uint32_t* slots[4][4];
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 4; ++c) slots[k][c] = s.window[k][c].data();
    // Slot 3 is all 0: the row above the first window, and below the source's end.

    const long long sourceWidth = source.Width(), sourceHeight = source.Height();
    const std::uint32_t max = layout.max;
    const unsigned rs = layout.shift[0], gs = layout.shift[1], bs = layout.shift[2];
    int above = 3, centre = 0, below = 1, spare = 2;
    SumRow16<T>(layout, source.Row(st), sl, w, sourceWidth, s, slots[centre]);
    for (long long j = 0; j < h; ++j) {
        const long long r = st + 2 * j;
        const bool hasBelow = r + 1 < sourceHeight;
        if (hasBelow) SumRow16<T>(layout, source.Row(r + 1), sl, w, sourceWidth, s, slots[below]);
        const int lower = hasBelow ? below : 3;
        std::uint16_t* out = reinterpret_cast<std::uint16_t*>(font.Row(dy + j)) + dx;
        const std::uint16_t* under = reinterpret_cast<const std::uint16_t*>(back.Row(dy + j)) + dx;
        // (A plain function, not a lambda: GCC's debug build with the
        // sanitizers passed the closure wrongly into an always-inline one.)
        std::uint32_t* const* const rowAbove = slots[above];
        std::uint32_t* const* const rowCentre = slots[centre];
        std::uint32_t* const* const rowLower = slots[lower];
        long long i = 0;
        for (; i + T::L <= w; i += T::L) {
            const U32 n = WindowSum<U32>(rowAbove, rowCentre, rowLower, 3, i);
            const U32 u = __builtin_convertvector(LoadV<U16>(under + i), U32);
            const U32 old = __builtin_convertvector(LoadV<U16>(out + i), U32);
            const U32 weight = (8 - n) & (n < 8);
            U32 red = (WindowSum<U32>(rowAbove, rowCentre, rowLower, 0, i) + max + weight * ((u >> rs) & max)) >> 3;
            red = red > max ? max : red;
            U32 green = (WindowSum<U32>(rowAbove, rowCentre, rowLower, 1, i) + max + weight * ((u >> gs) & max)) >> 3;
            green = green > max ? max : green;
            U32 blue = (WindowSum<U32>(rowAbove, rowCentre, rowLower, 2, i) + max + weight * ((u >> bs) & max)) >> 3;
            blue = blue > max ? max : blue;
            const U32 packed = (red << rs) | (green << gs) | (blue << bs);
            const U16 result = __builtin_convertvector(n != 0 ? packed : old, U16);
            std::memcpy(out + i, &result, sizeof(result));
        }
        for (; i < w; ++i) {
            const std::uint32_t n = slots[above][3][i] + slots[centre][3][i] + slots[lower][3][i];
            if (n == 0) continue;
            const std::uint32_t weight = n < 8 ? 8 - n : 0;
            std::uint32_t c[3];
            for (int k = 0; k < 3; ++k) {
                const std::uint32_t bg = (under[i] >> layout.shift[k]) & max;
                const std::uint32_t v =
                    (slots[above][k][i] + slots[centre][k][i] + slots[lower][k][i] + max + weight * bg) >> 3;
                c[k] = std::min(v, max);
            }
            out[i] = static_cast<std::uint16_t>((c[0] << rs) | (c[1] << gs) | (c[2] << bs));
        }
        if (j + 1 >= h) break;
        // Row r + 1 is the next window's top row; row r + 2 its centre.
        const int nextCentre = above != 3 ? above : spare;
        SumRow16<T>(layout, source.Row(r + 2), sl, w, sourceWidth, s, slots[nextCentre]);
        above = hasBelow ? below : 3;
        below = centre;
        centre = nextCentre;
    }
}

void Reduce16Sse2(const Layout& layout, const Locked& source, const Locked& font, const Locked& back, long long dx,
                  long long dy, long long sl, long long st, long long w, long long h)
{
    Reduce16<Lanes4>(layout, source, font, back, dx, dy, sl, st, w, h);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void Reduce16Avx2(const Layout& layout, const Locked& source, const Locked& font,
                                                  const Locked& back, long long dx, long long dy, long long sl,
                                                  long long st, long long w, long long h)
{
    Reduce16<Lanes8>(layout, source, font, back, dx, dy, sl, st, w, h);
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

void Reduce16Any(const Layout& layout, const Locked& source, const Locked& font, const Locked& back, long long dx,
                 long long dy, long long sl, long long st, long long w, long long h)
{
    switch (detail::ReduceKernel) {
    case 1: Reduce<2>(layout, source, font, back, dx, dy, sl, st, w, h); return;
    case 2: Reduce16Sse2(layout, source, font, back, dx, dy, sl, st, w, h); return;
    default: break;
    }
#if defined(__x86_64__) || defined(__i386__)
    if (HasAvx2()) {
        Reduce16Avx2(layout, source, font, back, dx, dy, sl, st, w, h);
        return;
    }
#endif
    Reduce16Sse2(layout, source, font, back, dx, dy, sl, st, w, h);
}

}  // namespace

int ReduceLine(int x, int y, int left, int top, int right, int bottom)
{
    long long dx = x, dy = y, sl = left, st = top;
    long long w = (static_cast<long long>(right) - left) >> 1;
    long long h = (static_cast<long long>(bottom) - top) >> 1;
    if (dx + w > Clip.right) w = Clip.right - dx;
    if (dy + h > Clip.bottom) h = Clip.bottom - dy;
    if (dx < Clip.left) {
        sl += 2 * (Clip.left - dx);
        w -= Clip.left - dx;
        dx = Clip.left;
    }
    if (dy < Clip.top) {
        st += 2 * (Clip.top - dy);
        h -= Clip.top - dy;
        dy = Clip.top;
    }
    if (w < 0 || h < 0) return 1;

    LockSet locks;
    Locked& source = locks.source;
    Locked& font = locks.font;
    Locked& back = locks.back;
    if (!source.Lock(Objects[OBJECT_FONT_BUFFER].surface)) return 0;
    if (!font.Lock(Objects[OBJECT_FONT].surface)) return 0;
    if (!back.Lock(BackBuffer)) return 0;
    const int bits = source.Bits();
    Layout layout{};
    if (font.Bits() != bits || back.Bits() != bits || !LayoutFor(bits, &layout)) return 0;

    // The destination stays on both destination surfaces, each window's
    // centre on the source; a window reaching past the source's edge leaves
    // that column or row out, as at the first column and row.
    if (dx < 0) {
        sl -= 2 * dx;
        w += dx;
        dx = 0;
    }
    if (dy < 0) {
        st -= 2 * dy;
        h += dy;
        dy = 0;
    }
    if (sl < 0) {
        const long long k = (1 - sl) >> 1;
        sl += 2 * k;
        w -= k;
        dx += k;
    }
    if (st < 0) {
        const long long k = (1 - st) >> 1;
        st += 2 * k;
        h -= k;
        dy += k;
    }
    const long long destWidth = std::min(font.Width(), back.Width());
    const long long destHeight = std::min(font.Height(), back.Height());
    w = std::min({w, destWidth - dx, (source.Width() - sl + 1) >> 1});
    h = std::min({h, destHeight - dy, (source.Height() - st + 1) >> 1});
    if (w <= 0 || h <= 0) return 1;

    switch (layout.bytes) {
    case 2: Reduce16Any(layout, source, font, back, dx, dy, sl, st, w, h); break;
    case 3: Reduce<3>(layout, source, font, back, dx, dy, sl, st, w, h); break;
    default: Reduce<4>(layout, source, font, back, dx, dy, sl, st, w, h); break;
    }
    return 1;
}

// * * * The reveal * * *

int RevealText(float secondsPerCharacter)
{
    if (secondsPerCharacter == 0.0f || RevealCount > CharacterCount) {
        CopyBox();
        RevealCount = CharacterCount + 1;
    } else {
        const int last = std::min(RevealCount, ov::MAX_CHAR_BOXES);
        for (int k = 1; k < last; ++k) {
            const RECT& r = CharacterBoxes[k];
            Put(r.left, r.top, OBJECT_FONT, r.left, r.top, r.right, r.bottom);
        }
    }
    if (RevealCount > CharacterCount) return 1;
    RevealTimer += ovSystem::FrameDelta;
    if (RevealTimer >= secondsPerCharacter) {
        if (RevealCount <= CharacterCount) ++RevealCount;
        RevealTimer = 0.0f;
    }
    return 0;
}

}  // namespace ovDraw
