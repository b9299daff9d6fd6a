// Tests of the font rasteriser: face matching, sizes, monochrome glyphs and
// their cache, synthetic styles, turned text, line breaking, families.

#include "platform/core/font_raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fonts = ovPlatform::fonts;

namespace {

// Face names and texts are Shift-JIS bytes. The literals are split after \x83 and \x97 because a
// hex escape would otherwise swallow the following b or F, both of which are hex digits.
constexpr char kStandardMincho[] = "\x95W\x8F\x80\x96\xBE\x92\xA9";  // 標準明朝
constexpr char kStandardGothic[] = "\x95W\x8F\x80\x83S\x83V\x83" "b\x83N";  // 標準ゴシック
constexpr char kFortuneLine[] = "\x97" "F\x90l\x82\xC6\x92\x87\x97\xC7\x82\xAD\x82\xE2\x82\xC1\x82\xC4";  // 友人と仲良くやって
constexpr char kOneTwoThree[] = "\x88\xEA\x93\xF1\x8EO";  // 一二三

// Every spec asks for character set 128, the value the family list reports for the Japanese
// families.
fonts::FontSpec Spec(const char* face, int height, int weight = 400, bool italic = false, int escapement = 0)
{
    fonts::FontSpec s;
    s.faceName = face;
    s.height = height;
    s.weight = weight;
    s.italic = italic;
    s.escapement = escapement;
    s.charSet = 128;
    return s;
}

// A text rendered into a byte canvas, with its covered pixels' bounds.
struct Canvas {
    int width, height;
    std::vector<std::uint8_t> pixels;
    // The canvas starts with every byte set to fill, so drawn bytes can be told from untouched
    // ones.
    Canvas(int w, int h, std::uint8_t fill = 0) : width(w), height(h), pixels(static_cast<std::size_t>(w * h), fill) {}
    std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    int Count(std::uint8_t v) const { return static_cast<int>(std::count(pixels.begin(), pixels.end(), v)); }
    RECT Bounds(std::uint8_t v) const
    {
        // Starts inverted at {width, height, 0, 0}, so when no pixel has the value, the result
        // stays empty with left greater than right.
        RECT r{width, height, 0, 0};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (At(x, y) == v) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r;
    }
};

Canvas Render(fonts::Font& font, const char* text, int x, int y, int w = 200, int h = 200)
{
    std::vector<fonts::TextChar> chars;
    fonts::DecodeSjis(text, std::strlen(text), chars);
    // 0xAA is neither 0 nor the drawing value 1, so any byte the renderer writes shows up; rows
    // are width bytes apart.
    Canvas c(w, h, 0xAA);
    fonts::RenderText(font, chars.data(), chars.size(), x, y, c.pixels.data(), c.width, c.width, c.height, 1);
    return c;
}

std::vector<fonts::TextChar> Decode(const char* text)
{
    std::vector<fonts::TextChar> chars;
    fonts::DecodeSjis(text, std::strlen(text), chars);
    return chars;
}

}  // namespace

// One fixture for the file: the cases of machines with fewer fonts run in a
// fresh process (a death test), hence the thread-safe death test style.
class FontRaster : public ::testing::Test {
protected:
    // The threadsafe style runs each death test in a freshly started copy of the test binary, so
    // fontconfig settings made in that child reach no other test.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    static std::string WriteConfig(const std::string& dir)
    {
        // Each process id gets its own folder, so processes running at once do not share a config
        // or a cache.
        std::string root = ::testing::TempDir() + "ovfonts_" + std::to_string(::getpid());
        std::filesystem::create_directories(root + "/cache");
        std::string path = root + "/fonts.conf";
        std::ofstream out(path);
        out << "<?xml version=\"1.0\"?>\n<fontconfig>\n";
        // An empty dir gives a config with no font folder at all.
        if (!dir.empty()) out << "<dir>" << dir << "</dir>\n";
        out << "<cachedir>" << root << "/cache</cachedir>\n";
        // The machine's rules (generic families and the like), without its font folders.
        out << "<include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n</fontconfig>\n";
        return path;
    }
};

TEST_F(FontRaster, StandardFacesAreTheJapaneseFaces)
{
    fonts::FontRef mincho = fonts::OpenFont(Spec(kStandardMincho, 12));
    fonts::FontRef gothic = fonts::OpenFont(Spec(kStandardGothic, 12));
    std::string m = fonts::FacePath(*mincho), g = fonts::FacePath(*gothic);
    std::transform(m.begin(), m.end(), m.begin(), ::tolower);
    std::transform(g.begin(), g.end(), g.begin(), ::tolower);
    EXPECT_NE(m.find("mincho"), std::string::npos) << m;
    EXPECT_NE(g.find("gothic"), std::string::npos) << g;
    EXPECT_EQ(g.find("pgothic"), std::string::npos) << "the fixed-pitch face, not the proportional one: " << g;
    // The fixed-pitch Japanese face: every kanji and kana has the same advance.
    std::vector<fonts::TextChar> chars = Decode(kFortuneLine);
    // At height 12, a full-width glyph is wider than 8 pixels, and every character of the line
    // must share that advance.
    int first = fonts::GetGlyph(*gothic, chars[0].cp).advance;
    EXPECT_GT(first, 8);
    for (const auto& c : chars) EXPECT_EQ(fonts::GetGlyph(*gothic, c.cp).advance, first);
}

TEST_F(FontRaster, PositiveHeightIsTheCellNegativeTheCharacter)
{
    for (int h : {9, 12, 16, 24, 40}) {
        const fonts::Metrics& cell = fonts::GetMetrics(*fonts::OpenFont(Spec(kStandardGothic, h)));
        // A positive height is the whole cell: both height and ascent plus descent equal h.
        EXPECT_EQ(cell.height, h);
        EXPECT_EQ(cell.ascent + cell.descent, h);
        const fonts::Metrics& em = fonts::GetMetrics(*fonts::OpenFont(Spec(kStandardGothic, -h)));
        // A negative height is the character height: the cell minus its internal leading equals
        // |h|, and the cell is taller than that.
        EXPECT_EQ(em.height - em.internalLeading, h);
        EXPECT_GT(em.height, h) << "the Japanese face's cell is taller than its em";
    }
    // Height 0 is the default size, not an empty font.
    EXPECT_GT(fonts::GetMetrics(*fonts::OpenFont(Spec(kStandardGothic, 0))).height, 8);
    // Width 0 keeps the aspect; a width stretches the glyphs.
    fonts::FontSpec wide = Spec(kStandardGothic, 12);
    // A width equal to the height makes the half-width A wider than at its natural aspect.
    wide.width = 12;
    fonts::FontRef normal = fonts::OpenFont(Spec(kStandardGothic, 12));
    fonts::FontRef stretched = fonts::OpenFont(wide);
    EXPECT_GT(fonts::GetGlyph(*stretched, U'A').advance, fonts::GetGlyph(*normal, U'A').advance);
}

TEST_F(FontRaster, GlyphsAreBinaryAndLeaveTheRestAlone)
{
    fonts::FontRef font = fonts::OpenFont(Spec(kStandardGothic, 12));
    Canvas c = Render(*font, kFortuneLine, 3, 4);
    int covered = c.Count(1);
    EXPECT_GT(covered, 100);
    // Every pixel is either 1 or the untouched 0xAA, so glyphs are drawn without grey levels and
    // without clearing their background.
    EXPECT_EQ(covered + c.Count(0xAA), c.width * c.height) << "a pixel is the value or untouched";
    RECT b = c.Bounds(1);
    const fonts::Metrics& m = fonts::GetMetrics(*font);
    std::vector<fonts::TextChar> chars = Decode(kFortuneLine);
    int width = fonts::TextWidth(*font, chars.data(), chars.size());
    // The ink stays within the box that runs from the origin (3, 4) to the text's width and the
    // cell's height.
    EXPECT_GE(b.left, 3);
    EXPECT_GE(b.top, 4);
    EXPECT_LE(b.right, 3 + width);
    EXPECT_LE(b.bottom, 4 + m.height);
    for (const auto& ch : chars)
        for (std::uint8_t bit : fonts::GetGlyph(*font, ch.cp).bits) EXPECT_LE(bit, 1);
}

TEST_F(FontRaster, RealisedFontsAndGlyphsAreCached)
{
    fonts::FontRef a = fonts::OpenFont(Spec(kStandardGothic, 12));
    fonts::FontRef b = fonts::OpenFont(Spec(kStandardGothic, 12));
    // The same spec returns the same realised font object.
    EXPECT_EQ(a.get(), b.get());
    const fonts::Glyph* g1 = &fonts::GetGlyph(*a, U'\u53CB');
    // Asking for 300 more glyphs makes the cache grow, and the reference taken before must still
    // point at the same glyph, so growth must not move stored glyphs.
    for (char32_t cp = 0x4E00; cp < 0x4E00 + 300; ++cp) fonts::GetGlyph(*a, cp);  // grow the cache
    EXPECT_EQ(g1, &fonts::GetGlyph(*b, U'\u53CB'));
    // Height and face are each part of what tells cached fonts apart.
    EXPECT_NE(a.get(), fonts::OpenFont(Spec(kStandardGothic, 13)).get());
    EXPECT_NE(a.get(), fonts::OpenFont(Spec(kStandardMincho, 12)).get());
    // Clipping: drawing far outside the canvas writes nothing.
    Canvas c = Render(*a, kFortuneLine, -500, -500, 20, 20);
    // 20 x 20 = 400 bytes, all still 0xAA when the text lies far off the canvas.
    EXPECT_EQ(c.Count(0xAA), 400);
    Canvas edge = Render(*a, kFortuneLine, -5, -5, 20, 20);
    // Part-way off the edge, only the values 1 and 0xAA appear, so clipping leaves no stray bytes.
    EXPECT_EQ(edge.Count(1) + edge.Count(0xAA), 400);
}

TEST_F(FontRaster, SyntheticBoldAndItalic)
{
    fonts::FontRef regular = fonts::OpenFont(Spec(kStandardGothic, 16));
    fonts::FontRef bold = fonts::OpenFont(Spec(kStandardGothic, 16, 700));
    fonts::FontRef italic = fonts::OpenFont(Spec(kStandardGothic, 16, 400, true));
    Canvas r = Render(*regular, "Illl", 10, 10);
    Canvas b = Render(*bold, "Illl", 10, 10);
    Canvas i = Render(*italic, "Illl", 10, 10);
    // Bold must cover over a quarter more pixels than regular (count * 5 / 4) and must widen each
    // advance.
    EXPECT_GT(b.Count(1), r.Count(1) * 5 / 4) << "bold strokes are thicker";
    EXPECT_GT(fonts::GetGlyph(*bold, U'l').advance, fonts::GetGlyph(*regular, U'l').advance);
    // An upright "I": its top and bottom rows start at the same column; the
    // slanted one leans right, so its top row starts further right.
    auto rowStart = [](const Canvas& c, int y) {
        for (int x = 0; x < c.width; ++x)
            if (c.At(x, y) == 1) return x;
        return -1;
    };
    RECT rb = r.Bounds(1), ib = i.Bounds(1);
    EXPECT_EQ(rowStart(r, rb.top), rowStart(r, rb.bottom - 1));
    // The slanted I's top row starts at least two columns right of its bottom row.
    EXPECT_GT(rowStart(i, ib.top), rowStart(i, ib.bottom - 1) + 1);
    EXPECT_EQ(fonts::GetMetrics(*bold).weight, 700);
    // A weight of 0 is reported as 400.
    EXPECT_EQ(fonts::GetMetrics(*fonts::OpenFont(Spec(kStandardGothic, 16, 0))).weight, 400);
}

TEST_F(FontRaster, EscapementTurnsTheTextCounterClockwise)
{
    fonts::FontRef upright = fonts::OpenFont(Spec(kStandardGothic, 16));
    fonts::FontRef turned = fonts::OpenFont(Spec(kStandardGothic, 16, 400, false, 900));
    Canvas u = Render(*upright, kOneTwoThree, 100, 100);
    Canvas t = Render(*turned, kOneTwoThree, 100, 100);
    RECT ub = u.Bounds(1), tb = t.Bounds(1);
    // Upright, the three characters' ink is more than twice as wide as it is tall; turned by 900,
    // the reverse holds.
    EXPECT_GT(ub.right - ub.left, 2 * (ub.bottom - ub.top));
    EXPECT_GT(tb.bottom - tb.top, 2 * (tb.right - tb.left)) << "90 degrees: the line runs upwards";
    // The turned line rises from the reference point (100, 100): its ink ends by row 101, starts
    // at column 99 or later and ends by column 117, one glyph height plus a pixel.
    EXPECT_LE(tb.bottom, 101) << "it rises from the reference point";
    EXPECT_GE(tb.left, 99);
    EXPECT_LE(tb.right, 100 + 17);
    EXPECT_GT(t.Count(1), 50);
    // The cell quad turns with it.
    fonts::Quad q = fonts::CellQuad(*turned, 100, 100, 48);
    EXPECT_NEAR(q.x[1], 100.0, 1e-9);
    EXPECT_NEAR(q.y[1], 52.0, 1e-9);
}

TEST_F(FontRaster, UnderlineRunsUnderTheWholeText)
{
    fonts::FontSpec s = Spec(kStandardGothic, 16);
    s.underline = true;
    fonts::FontRef font = fonts::OpenFont(s);
    std::vector<fonts::TextChar> chars = Decode("a b");
    int width = fonts::TextWidth(*font, chars.data(), chars.size());
    Canvas c = Render(*font, "a b", 10, 10);
    const fonts::Metrics& m = fonts::GetMetrics(*font);
    // The underline row is the baseline, 10 + ascent, moved by underlineOffset, and it must fall
    // inside the cell.
    int row = 10 + m.ascent + m.underlineOffset;
    ASSERT_LT(row, 10 + m.height) << "the underline stays inside the cell";
    // Every column across the text is set, the space included, and the column just past the width
    // is not.
    for (int x = 10; x < 10 + width; ++x) EXPECT_EQ(c.At(x, row), 1) << x;
    EXPECT_NE(c.At(10 + width, row), 1);
}

TEST_F(FontRaster, UnknownFaceFallsBackToAJapaneseFace)
{
    // A face that exists nowhere still yields a font with a real face and a file path.
    fonts::FontRef font = fonts::OpenFont(Spec("NoSuchFaceAnywhere", 12));
    EXPECT_TRUE(fonts::GetMetrics(*font).hasFace);
    EXPECT_FALSE(fonts::FacePath(*font).empty());
    Canvas c = Render(*font, kFortuneLine, 0, 0);
    EXPECT_GT(c.Count(1), 100) << "the kanji come from a face that has them";
}

TEST_F(FontRaster, DecodesShiftJis)
{
    // Four bytes give three characters: the kanji takes two bytes and the half-width katakana one.
    std::vector<fonts::TextChar> chars = Decode("A\x8A\xBF\xB1");  // A漢ｱ
    ASSERT_EQ(chars.size(), 3u);
    EXPECT_EQ(chars[0].cp, U'A');
    EXPECT_EQ(chars[1].cp, U'\u6F22');
    EXPECT_EQ(chars[1].bytes, 2);
    EXPECT_EQ(chars[2].cp, U'\uFF71');
    // A lead byte at the end stands alone; an undecodable pair is one character.
    fonts::DecodeSjis("a\x8A", 2, chars);
    ASSERT_EQ(chars.size(), 2u);
    // A lead byte with no byte after it becomes U+FFFD.
    EXPECT_EQ(chars[1].cp, U'\uFFFD');
    // A pair that maps to no character still counts as one character of two bytes.
    fonts::DecodeSjis("\x85\x40", 2, chars);
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].bytes, 2);
}

TEST_F(FontRaster, BreaksLines)
{
    fonts::FontRef font = fonts::OpenFont(Spec(kStandardGothic, 12));
    int a = fonts::GetGlyph(*font, U'a').advance;       // single-byte: half width
    int k = fonts::GetGlyph(*font, U'\u6F22').advance;  // double-byte: full width
    // The cases rely on these widths: three full-width characters fit in 6 half-widths but four do
    // not, and one full-width character fits in two half-widths.
    ASSERT_TRUE(3 * k <= 6 * a && 4 * k > 6 * a && 2 * a + k <= 4 * a) << a << " " << k;
    struct Case {
        const char* name;
        std::string text;
        int width;  // in half-width units
        bool wordBreak;
        std::vector<std::string> lines;  // the Shift-JIS bytes of each line
    };
    const char* kan = "\x8A\xBF";  // 漢
    std::string k3 = std::string(kan) + kan + kan;
    const std::vector<Case> cases = {
        {"fits on one line", "aa bb", 10, true, {"aa bb"}},
        {"breaks at the space, which vanishes", "aa bb", 4, true, {"aa", "bb"}},
        {"several spaces vanish at the break", "aa   bb", 4, true, {"aa", "bb"}},
        {"a long word overflows on its own line", "aaaaaa bb", 4, true, {"aaaaaa", "bb"}},
        {"double-byte text breaks anywhere", k3 + k3, 6, true, {k3, k3}},
        {"between single- and double-byte", std::string("aa") + kan + kan, 4, true, {"aa" + std::string(kan), kan}},
        {"line ends", "a\nb\r\nc\rd", 40, true, {"a", "b", "c", "d"}},
        {"an empty line between two ends", "a\n\nb", 40, true, {"a", "", "b"}},
        {"without word breaks only line ends break", "aaaa bbbb\ncc", 2, false, {"aaaa bbbb", "cc"}},
        {"nothing, no line", "", 10, true, {}},
    };
    for (const Case& c : cases) {
        std::vector<fonts::TextChar> chars;
        fonts::DecodeSjis(c.text.data(), c.text.size(), chars);
        std::vector<fonts::TextLine> lines;
        // The width limit is given in pixels, as half-width units times the advance of a.
        fonts::BreakLines(*font, chars.data(), chars.size(), c.width * a, c.wordBreak, lines);
        // Map character indices back to bytes.
        std::vector<std::size_t> offset{0};
        for (const auto& ch : chars) offset.push_back(offset.back() + ch.bytes);
        std::vector<std::string> got;
        for (const auto& l : lines) {
            got.push_back(c.text.substr(offset[l.begin], offset[l.end] - offset[l.begin]));
            // Each line's stored width must equal the measured width of exactly the characters in
            // its range.
            EXPECT_EQ(l.width, fonts::TextWidth(*font, chars.data() + l.begin, l.end - l.begin)) << c.name;
        }
        EXPECT_EQ(got, c.lines) << c.name;
    }
}

TEST_F(FontRaster, ListsEachFamilyOnceWithItsCharacterSet)
{
    std::vector<fonts::FamilyInfo> families = fonts::ListFamilies();
    // There must be at least the two standard names and one more family.
    ASSERT_GE(families.size(), 3u);
    // The two standard Japanese names come first, in this order.
    EXPECT_EQ(families[0].name, kStandardMincho);
    EXPECT_EQ(families[1].name, kStandardGothic);
    EXPECT_EQ(families[0].charSet, 128);
    bool sawGothic = false;
    for (std::size_t i = 0; i < families.size(); ++i) {
        // Each name must fit in 31 bytes, leaving room for a NUL in LOGFONT's 32-byte face name.
        EXPECT_LE(families[i].name.size(), 31u);
        // No name appears twice.
        for (std::size_t j = i + 1; j < families.size(); ++j) EXPECT_NE(families[i].name, families[j].name);
        if (families[i].name == "IPAGothic") {
            sawGothic = true;
            EXPECT_EQ(families[i].charSet, 128);
        }
        if (families[i].name == "DejaVu Sans") {
            // A Latin family reports character set 0, unlike the 128 of the Japanese ones.
            EXPECT_EQ(families[i].charSet, 0);
        }
    }
    EXPECT_TRUE(sawGothic);
}

// Machines with fewer fonts: run in a fresh process whose fontconfig sees
// only the folders given (none at all, or no Japanese faces).
TEST_F(FontRaster, NoFontsAtAllDrawsNothing)
{
    // The child sets FONTCONFIG_FILE before its first font call and reports through its exit code.
    // With no fonts, no face is found and nothing is drawn, yet the metrics still give height 12
    // and the family list holds two entries.
    EXPECT_EXIT(
        {
            ::setenv("FONTCONFIG_FILE", WriteConfig("").c_str(), 1);
            fonts::FontRef font = fonts::OpenFont(Spec(kStandardGothic, 12));
            Canvas c = Render(*font, kFortuneLine, 0, 0);
            std::vector<fonts::TextChar> chars = Decode(kFortuneLine);
            bool ok = !fonts::GetMetrics(*font).hasFace && c.Count(0xAA) == c.width * c.height &&
                      fonts::GetMetrics(*font).height == 12 && fonts::ListFamilies().size() == 2;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(FontRaster, WithoutJapaneseFacesTheBestFaceStillDraws)
{
    const char* dejavu = "/usr/share/fonts/truetype/dejavu";
    // Skipped where the DejaVu folder is absent, since the child's config would then have no fonts
    // at all.
    if (!std::filesystem::exists(dejavu)) GTEST_SKIP() << "no DejaVu fonts here";
    // With only DejaVu visible, the standard gothic name falls to a DejaVu face, which still draws
    // Latin text.
    EXPECT_EXIT(
        {
            ::setenv("FONTCONFIG_FILE", WriteConfig(dejavu).c_str(), 1);
            fonts::FontRef font = fonts::OpenFont(Spec(kStandardGothic, 12));
            Canvas c = Render(*font, "Hello", 0, 0);
            bool ok = fonts::GetMetrics(*font).hasFace && c.Count(1) > 20 &&
                      fonts::FacePath(*font).find("DejaVu") != std::string::npos;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
