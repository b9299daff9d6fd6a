// platform/line_break.h - where a line of Japanese text may break.
//
// The engine lays its text out itself; for its typesetting rules it asks
// here where a line may begin and which characters may hang past the right
// limit. The break opportunities are the Unicode line-breaking algorithm's
// (UAX #14, with the Japanese tailoring of the line-breaking library), on
// the code points of the Shift-JIS text; on top of them come the strict
// rules of Japanese typesetting:
// - no line begins with a closing bracket or quote, 、。，．・：；？！,
//   ヽヾゝゞ々ー or a small kana (ぁぃぅぇぉっゃゅょゎ ァィゥェォッャュョヮヵヶ,
//   and their half-width forms);
// - no line ends with an opening bracket or quote (「『（［｛〈《〔【 …);
// - a run of one of …‥―— stays together.
// 、。，． and spaces may hang past the right limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ovPlatform {

inline constexpr std::uint8_t LINE_MAY_BEGIN = 1;  // a line may begin at this character (never at the first)
inline constexpr std::uint8_t LINE_MAY_HANG = 2;   // it may hang past the right limit: 、。，． and spaces
inline constexpr std::uint8_t LINE_FEED = 4;       // "\n": the line ends here
inline constexpr std::uint8_t LINE_SPACE = 8;      // a space (half or full width): blank, hangs with the one before

// One entry per character of the count bytes of Shift-JIS text, split as
// the engine splits it (a lead byte with a byte after it is one character;
// any other byte is one). out is resized to the number of characters.
void JapaneseLineBreaks(const char* text, std::size_t count, std::vector<std::uint8_t>& out);

}  // namespace ovPlatform
