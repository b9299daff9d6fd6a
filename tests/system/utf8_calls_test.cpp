// UTF-8 at the interface: the u8 calls do what the Shift-JIS calls do, a
// character Shift-JIS lacks or a malformed sequence becomes one "？", and a
// file name that cannot be spelled fails with the loader's box and line.

#include "draw/text/text.h"
#include "draw/texts.h"
#include "platform/core/sjis.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/display_fixture.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace hl = ovPlatform::headless;

// The mark is passed in as the replacement, and replaced counts how many times it was used.
TEST(Utf8ConversionTest, MalformedSequencesAndMissingCharactersBecomeOneMarkEach)
{
    const std::string mark = "\x81\x48";  // ？
    const struct {
        const char* name;
        std::string utf8;
        std::string sjis;
        int replaced;
    } cases[] = {
        {"plain", "A\xE9\xA2\xA8" "B", "A\x95\x97" "B", 0},                   // A風B
        {"a character Shift-JIS lacks", "A\xF0\x9F\x98\x80" "B", "A" + mark + "B", 1},  // an emoji
        {"a lone continuation byte", "A\x80" "B", "A" + mark + "B", 1},
        {"an overlong form", "A\xC0\xAF" "B", "A" + mark + "B", 1},
        {"a surrogate", "A\xED\xA0\x80" "B", "A" + mark + "B", 1},
        {"cut short at the end", "A\xE9\xA2", "A" + mark, 1},
        {"two in a row", "\x80\xF0\x9F\x98\x80", mark + mark, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An exact-size heap copy, so a read past the end is a sanitizer's error.
        std::vector<char> bytes(c.utf8.begin(), c.utf8.end());
        // Starts at -1, so a call that never writes the count fails the check.
        int replaced = -1;
        // The length is passed explicitly, so the input needs no terminating zero.
        EXPECT_EQ(ovPlatform::Utf8ToSjis(bytes.data(), bytes.size(), mark.c_str(), &replaced), c.sjis);
        EXPECT_EQ(replaced, c.replaced);
    }
}

namespace {

// The temporary folder is the executable's folder, and the screen is started before each test.
class Utf8CallsTest : public ovtest::DisplayTest {
protected:
    std::string folder;
    void SetUp() override
    {
        char name[] = "/tmp/ovu8XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        DisplayTest::SetUp();
        hl::SetExecutablePath(folder + "/program");
        ASSERT_EQ(ovDraw::Screen(180, 360, 2), 1);
    }
    void TearDown() override
    {
        DisplayTest::TearDown();
        std::filesystem::remove_all(folder);
    }
    // Reads back the whole back buffer, so two drawings can be compared pixel for pixel.
    static std::vector<std::uint32_t> Shot() { return hl::SurfaceImage(ovDraw::BackBuffer).pixels; }
};

}  // namespace

TEST_F(Utf8CallsTest, TextDrawsAsItsShiftJisTwinAndAMissingCharacterAsOneMark)
{
    const struct {
        const char8_t* utf8;
        const char* sjis;
    } cases[] = {
        {u8"風鈴くじ 12", "\x95\x97\x97\xE9\x82\xAD\x82\xB6 12"},
        {u8"A😀B", "A\x81\x48" "B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sjis);
        // The Shift-JIS text is drawn on a cleared screen and captured, then the UTF-8 text is
        // drawn on a fresh clear and must match it.
        ovDraw::FillRect(0, 0, 180, 360, 0);
        ovDraw::Text(10, 10, c.sjis);
        ovDraw::SmoothText(10, 40, 170, 100, c.sjis, 0);
        const auto expected = Shot();
        ovDraw::FillRect(0, 0, 180, 360, 0);
        ovDraw::Text(10, 10, c.utf8);
        ovDraw::SmoothText(10, 40, 170, 100, c.utf8, 0);
        EXPECT_EQ(Shot(), expected);
        // This guards against passing by comparing two blank screens.
        EXPECT_NE(expected, std::vector<std::uint32_t>(expected.size(), 0));  // something was drawn
    }
    EXPECT_EQ(ovDraw::MeasureText(0, 0, 100, 300, u8"風鈴くじ"), ovDraw::MeasureText(0, 0, 100, 300, "\x95\x97\x97\xE9\x82\xAD\x82\xB6"));
}

TEST_F(Utf8CallsTest, BoxesGetTheirShiftJisText)
{
    hl::ClearBoxes();
    // The format is applied, the UTF-8 is converted, and "\r\n" is appended, as for a Shift-JIS
    // Message.
    ovSystem::Message(u8"テスト%d", 5);
    ovSystem::Error(u8"ovDraw::LoadObject", u8"テスト", 0);
    ASSERT_EQ(hl::Boxes().size(), 2u);
    EXPECT_EQ(hl::Boxes()[0].text, "\x83" "e\x83X\x83g" "5\r\n");
    EXPECT_EQ(hl::Boxes()[1].text, "ovDraw::LoadObject : \x83" "e\x83X\x83g");
}

TEST_F(Utf8CallsTest, FileNamesOpenTheirFileOrFailWithTheLoadersBox)
{
    ovtest::Picture p{2, 1, {RGB(255, 0, 0), RGB(0, 0, 255)}};
    // The file is written under its UTF-8 name, while the loaded object records the name in
    // Shift-JIS.
    ASSERT_TRUE(ovtest::WriteFile(folder + "/\xE8\xA1\xA8.bmp", ovtest::WriteBmp(p, ovtest::BmpKind::Rgb24)));  // 表.bmp
    const int object = ovDraw::LoadObject(u8"表.bmp", 2);
    ASSERT_NE(object, 0);
    EXPECT_EQ(ovDraw::Objects[object].width, 2);
    EXPECT_STREQ(ovDraw::Objects[object].name, "\x95\x5C.bmp");
    EXPECT_TRUE(hl::Boxes().empty());

    // An emoji and a lone 0x80 byte both cannot be spelled, so they get the unreadable-BMP box and
    // a line that names no file.
    for (const char8_t* name : {u8"😀.bmp", reinterpret_cast<const char8_t*>("\x80.bmp")}) {
        hl::ClearBoxes();
        EXPECT_EQ(ovDraw::LoadObject(name, 2), 0);
        ASSERT_EQ(hl::Boxes().size(), 1u);
        EXPECT_EQ(hl::Boxes()[0].text, ovtest::ErrorText("ovDraw::LoadObject", ovDraw::texts::kBmpUnreadable));
        EXPECT_STREQ(ovSystem::LastError(), "ovDraw::LoadObject: the file name has a character Shift-JIS cannot spell");
    }
    // LoadInt gives 0 for a name it cannot spell and records the same kind of line.
    EXPECT_EQ(ovSystem::LoadInt(u8"😀.txt"), 0);
    EXPECT_STREQ(ovSystem::LastError(), "ovSystem::LoadInt: the file name has a character Shift-JIS cannot spell");
    // A kanji name makes the round trip through SaveInt and LoadInt.
    ovSystem::SaveInt(u8"得点.txt", 42);
    EXPECT_EQ(ovSystem::LoadInt(u8"得点.txt"), 42);
}
