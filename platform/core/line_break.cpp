// platform/core/line_break.cpp - the break opportunities of Japanese text:
// the line-breaking library's UAX #14 classes with its Japanese tailoring,
// then the strict rules of Japanese typesetting on top. UAX #14 itself keeps
// an opening bracket or quote (class OP) with what follows it, and most of
// the closing marks with what precedes them; the library takes small kana
// and ー (class CJ) as ideographs, which the strict set below corrects, and
// lets a line break inside ―― and ——, which the runs below keep whole.
//
// DEPENDENCIES: libunibreak (set_linebreaks_utf32), platform/core/font_raster
// (the cached Shift-JIS decoding).

#include "platform/line_break.h"

#include "platform/core/font_raster.h"

#include <linebreak.h>

#include <mutex>

namespace ovPlatform {
namespace {

// No line begins with these (the strict set).
constexpr char32_t kNoStart[] = {
    // closing brackets and quotes
    U')', U']', U'}', U'\u2019', U'\u201D', U'\u3001', U'\u3002', U'\u3009', U'\u300B', U'\u300D', U'\u300F',
    U'\u3011', U'\u3015', U'\u3017', U'\u3019', U'\u301F', U'\uFF09', U'\uFF3D', U'\uFF5D', U'\uFF60', U'\uFF63',
    // punctuation, iteration marks and the long vowel mark
    U'\u30FB', U'\uFF0C', U'\uFF0E', U'\uFF1A', U'\uFF1B', U'\uFF1F', U'\uFF01', U'\u309B', U'\u309C', U'\u30FD',
    U'\u30FE', U'\u309D', U'\u309E', U'\u3005', U'\u303B', U'\u30FC', U'\uFF61', U'\uFF64', U'\uFF65', U'\uFF70',
    // small kana
    U'\u3041', U'\u3043', U'\u3045', U'\u3047', U'\u3049', U'\u3063', U'\u3083', U'\u3085', U'\u3087', U'\u308E',
    U'\u3095', U'\u3096', U'\u30A1', U'\u30A3', U'\u30A5', U'\u30A7', U'\u30A9', U'\u30C3', U'\u30E3', U'\u30E5',
    U'\u30E7', U'\u30EE', U'\u30F5', U'\u30F6', U'\uFF67', U'\uFF68', U'\uFF69', U'\uFF6A', U'\uFF6B', U'\uFF6C',
    U'\uFF6D', U'\uFF6E', U'\uFF6F',
};

// These may hang past the right limit (burasage), spaces with them.
constexpr char32_t kHanging[] = {U'\u3001', U'\u3002', U'\uFF0C', U'\uFF0E', U'\uFF61', U'\uFF64'};

// A run of one of these is one unit (……, ‥‥, ――, ——).
constexpr char32_t kRuns[] = {U'\u2014', U'\u2015', U'\u2025', U'\u2026'};

// What the tables above say of a code point, looked up once per character.
enum : std::uint8_t { kStartBit = 1, kHangBit = 4, kRunBit = 8, kSpaceBit = 16 };

struct ClassTable {
    std::uint8_t bits[0x10000] = {};  // the sets lie in the basic plane
    ClassTable()
    {
        for (char32_t cp : kNoStart) bits[cp] |= kStartBit;
        for (char32_t cp : kHanging) bits[cp] |= kHangBit;
        for (char32_t cp : kRuns) bits[cp] |= kRunBit;
        bits[U' '] |= kSpaceBit;
        bits[U'\u3000'] |= kSpaceBit;
    }
    std::uint8_t operator[](char32_t cp) const { return cp < 0x10000 ? bits[cp] : 0; }
};

struct Scratch {
    std::vector<fonts::TextChar> chars;
    std::vector<utf32_t> points;
    std::vector<char> breaks;
};

}  // namespace

void JapaneseLineBreaks(const char* text, std::size_t count, std::vector<std::uint8_t>& out)
{
    static std::once_flag once;
    std::call_once(once, init_linebreak);
    static Scratch s;
    fonts::DecodeSjis(text ? text : "", text ? count : 0, s.chars);
    const std::size_t n = s.chars.size();
    out.assign(n, 0);
    if (n == 0) return;
    s.points.resize(n);
    // Every code point, the first included: the break after it depends on it.
    for (std::size_t i = 0; i < n; ++i) s.points[i] = static_cast<utf32_t>(s.chars[i].cp);
    s.breaks.resize(n);
    // breaks[i]: whether the line may break after character i.
    set_linebreaks_utf32(s.points.data(), n, "ja", s.breaks.data());
    static const ClassTable table;
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t cp = s.chars[i].cp;
        const std::uint8_t bits = table[cp];
        std::uint8_t flags = 0;
        if (cp == U'\n') flags |= LINE_FEED;
        if (bits & kSpaceBit) flags |= LINE_SPACE | LINE_MAY_HANG;
        if (bits & kHangBit) flags |= LINE_MAY_HANG;
        if (i > 0) {
            const bool allowed = s.breaks[i - 1] == LINEBREAK_MUSTBREAK || s.breaks[i - 1] == LINEBREAK_ALLOWBREAK;
            const bool run = (bits & kRunBit) && s.chars[i - 1].cp == cp;
            if (allowed && !(bits & kStartBit) && !run) flags |= LINE_MAY_BEGIN;
        }
        out[i] = flags;
    }
}

}  // namespace ovPlatform
