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
// given back for ever; a segment is reduced from at most the buffer's width;
// ReduceLine clips its source to the buffer's lock size and its destination
// to the surfaces, and takes the pixel layout from the lock's bit count
// (16, 24, 32; anything else returns 0); the wrap and stop limits are never
// changed by the box growing; pen positions are worked in 64 bits; a call
// restores the open text's colours and background mode along with its font.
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

namespace ovDraw {

RECT CharacterBoxes[ov::MAX_CHAR_BOXES];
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
    "\x81" "i",  // （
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
// colour key black on a 5-bit channel: raise it to (16, 16, 16).
COLORREF Raised(COLORREF c)
{
    if (GetRValue(c) < 16 && GetGValue(c) < 16 && GetBValue(c) < 16) return RGB(16, 16, 16);
    return c;
}

void RaiseNearBlack()
{
    TextState.textColor = Raised(TextState.textColor);
    TextState.backColor = Raised(TextState.backColor);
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
    explicit Style(int flags)
        : shadow((flags & TEXT_SHADOW) != 0), widen((flags & TEXT_WIDEN) != 0),
          heighten((flags & TEXT_HEIGHTEN) != 0), spacing(flags & TEXT_SPACING_MASK)
    {
    }
};

// One character at (gx, gy): the shadow at (gx + a, gy + b) in the
// background colour, then the character, widened and heightened by a unit.
void DrawCharacter(HDC dc, int gx, int gy, const unsigned char* p, int length, const Style& style, int a, int b)
{
    const char* s = reinterpret_cast<const char*>(p);
    if (style.shadow) {
        SetTextColor(dc, TextState.backColor);
        TextOutA(dc, gx + a, gy + b, s, length);
    }
    SetTextColor(dc, TextState.textColor);
    TextOutA(dc, gx, gy, s, length);
    if (style.widen) {
        TextOutA(dc, gx + 1, gy, s, length);
        if (style.heighten) TextOutA(dc, gx + 1, gy + 1, s, length);
    }
    if (style.heighten) TextOutA(dc, gx, gy + 1, s, length);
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
    RaiseNearBlack();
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
                DrawCharacter(dc, Clamp32(left), Clamp32(penY), p, length, style, shadowX, shadowY);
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
        DrawCharacter(dc, Clamp32(left), Clamp32(penY), p, length, style, shadowX, shadowY);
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
            ClearObject(OBJECT_FONT_BUFFER);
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
    RaiseNearBlack();
    StartBoxes(x, y);
    const int shadowX = style.widen ? 3 : 2, shadowY = style.heighten ? 3 : 2;

    bool leftover = false;  // a glyph was drawn into the buffer and never flushed
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*p) {
        const int length = CharacterLength(p);
        const bool newline = length == 1 && *p == '\n';
        HDC dc = TextState.dc;
        long long W = 0, H = 0;
        if (!newline && dc) {
            DrawCharacter(dc, Clamp32(s.L), 0, p, length, style, shadowX, shadowY);
            SIZE size{};
            GetTextExtentPoint32A(dc, reinterpret_cast<const char*>(p), length, &size);
            W = size.cx;
            H = size.cy;
        }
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
            if (atRight && !newline && LineStartProhibited(p, length)) consumed = true;  // it hangs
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

// How a pixel layout splits into three channels.
struct Channels {
    int bytes;          // 2, 3 or 4
    int shift[3];       // 16 and 32 bits: where each channel sits
    std::uint32_t mask; // 31 or 255
    std::uint32_t max;  // a full-intensity sample

    void Read(const std::uint8_t* px, std::uint32_t out[3]) const
    {
        if (bytes == 3) {
            out[0] = px[0];
            out[1] = px[1];
            out[2] = px[2];
            return;
        }
        std::uint32_t v;
        if (bytes == 2) {
            std::uint16_t v16;
            std::memcpy(&v16, px, 2);
            v = v16;
        } else {
            std::memcpy(&v, px, 4);
        }
        out[0] = (v >> shift[0]) & mask;
        out[1] = (v >> shift[1]) & mask;
        out[2] = (v >> shift[2]) & mask;
    }
    void Write(std::uint8_t* px, const std::uint32_t c[3]) const
    {
        if (bytes == 3) {
            px[0] = static_cast<std::uint8_t>(c[0]);
            px[1] = static_cast<std::uint8_t>(c[1]);
            px[2] = static_cast<std::uint8_t>(c[2]);
            return;
        }
        const std::uint32_t v = (c[0] << shift[0]) | (c[1] << shift[1]) | (c[2] << shift[2]);
        if (bytes == 2) {
            const std::uint16_t v16 = static_cast<std::uint16_t>(v);
            std::memcpy(px, &v16, 2);
        } else {
            std::memcpy(px, &v, 4);
        }
    }
};

bool ChannelsFor(int bits, Channels* c)
{
    switch (bits) {
    case 16:
        *c = Channels{2, {PixelFormat.redShift5, PixelFormat.greenShift5, PixelFormat.blueShift5}, 31, 31};
        return true;
    case 24:
        *c = Channels{3, {0, 0, 0}, 255, 255};
        return true;
    case 32:
        *c = Channels{4, {PixelFormat.redShift, PixelFormat.greenShift, PixelFormat.blueShift}, 255, 255};
        return true;
    default:
        return false;
    }
}

bool NotBlack(const std::uint8_t* px, int bytes)
{
    for (int k = 0; k < bytes; ++k)
        if (px[k] != 0) return true;
    return false;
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
    Channels ch{};
    if (font.Bits() != bits || back.Bits() != bits || !ChannelsFor(bits, &ch)) return 0;

    // The destination stays on both destination surfaces, the window's
    // centre on the source; a window reaching past the source's edge leaves
    // that column or row out, as at the first column and row.
    const long long destWidth = std::min(font.Width(), back.Width());
    const long long destHeight = std::min(font.Height(), back.Height());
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
    w = std::min({w, destWidth - dx, (source.Width() - sl + 1) >> 1});
    h = std::min({h, destHeight - dy, (source.Height() - st + 1) >> 1});
    if (w <= 0 || h <= 0) return 1;

    const int bpp = ch.bytes;
    const std::uint32_t max = ch.max;
    for (long long j = 0; j < h; ++j) {
        const long long r = st + 2 * j;
        const std::uint8_t* rows[3] = {j > 0 ? source.Row(r - 1) : nullptr, source.Row(r),
                                       r + 1 < source.Height() ? source.Row(r + 1) : nullptr};
        std::uint8_t* out = font.Row(dy + j) + dx * bpp;
        const std::uint8_t* under = back.Row(dy + j) + dx * bpp;
        for (long long i = 0; i < w; ++i, out += bpp, under += bpp) {
            const long long c = sl + 2 * i;
            const long long c0 = i > 0 ? c - 1 : c;
            const long long c1 = c + 1 < source.Width() ? c + 1 : c;
            std::uint32_t sum[3] = {0, 0, 0};
            std::uint32_t n = 0;
            for (const std::uint8_t* row : rows) {
                if (!row) continue;
                for (long long cc = c0; cc <= c1; ++cc) {
                    const std::uint8_t* px = row + cc * bpp;
                    if (!NotBlack(px, bpp)) continue;
                    std::uint32_t v[3];
                    ch.Read(px, v);
                    sum[0] += v[0];
                    sum[1] += v[1];
                    sum[2] += v[2];
                    ++n;
                }
            }
            if (n == 0) continue;
            std::uint32_t bg[3] = {0, 0, 0};
            if (n < 8) ch.Read(under, bg);
            std::uint32_t result[3];
            for (int k = 0; k < 3; ++k) {
                std::uint32_t v = sum[k] + max + (n < 8 ? (8 - n) * bg[k] : 0);
                result[k] = std::min(v >> 3, max);
            }
            ch.Write(out, result);
        }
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
