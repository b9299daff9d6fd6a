// Failures as lines: each failed load names the call, the file and the
// reason on standard error and in LastError while its box stays as it was;
// QuietErrors leaves the line alone; an engine call before the platform
// starts ends the program with one line.

#include "draw/texts.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/display_fixture.h"
#include "tests/support/png_writer.h"

#include <png.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace hl = ovPlatform::headless;
using ovtest::ErrorText;

namespace {

// Each test gets its own temporary folder, which serves as the executable's folder, so "beside the
// executable" means that folder.
class ErrorLineTest : public ovtest::DisplayTest {
protected:
    std::string folder;

    void SetUp() override
    {
        char name[] = "/tmp/ovlineXXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        DisplayTest::SetUp();
        hl::SetExecutablePath(folder + "/program");
    }
    void TearDown() override
    {
        // QuietErrors is global and one test sets it, so it is reset here to keep later tests
        // showing boxes.
        ovSystem::QuietErrors = 0;
        DisplayTest::TearDown();
        std::filesystem::remove_all(folder);
    }
    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        ASSERT_TRUE(ovtest::WriteFile(folder + "/" + name, bytes));
    }
};

// A valid 2x1 RGB PNG; the test cuts it to 40 bytes so the loader sees a PNG that ends early.
std::vector<std::uint8_t> SmallPng()
{
    ovtest::PngSpec spec{2, 1, PNG_COLOR_TYPE_RGB, 8, false, {1, 2, 3, 4, 5, 6}, {}, {}, {}};
    return ovtest::WritePng(spec);
}

}  // namespace

TEST_F(ErrorLineTest, AFailedLoadNamesTheCallTheFileAndTheReasonBesideItsBox)
{
    std::vector<std::uint8_t> cut = SmallPng();
    cut.resize(40);
    Write("cut.png", cut);
    Write("ship.png", std::vector<std::uint8_t>(100, 'x'));
    // The file on disk has the UTF-8 name; the last case passes the same name in Shift-JIS and
    // expects the line to spell it in UTF-8.
    Write("\xE8\xA1\xA8.png", cut);  // 表.png on disk; the engine names it in Shift-JIS
    // Before Screen, the line gives this reason rather than a file problem.
    ovDraw::LoadObject("cut.png", 2);  // before the display: its own reason
    EXPECT_EQ(std::string(ovSystem::LastError()),
              "ovDraw::LoadObject: cut.png: the display is not started (ovDraw::Screen comes first)");
    ASSERT_EQ(ovDraw::Screen(180, 360, 2), 1);
    const struct {
        const char* name;
        std::string line;
    } cases[] = {
        {"SHIP.PNG", "ovDraw::LoadObject: SHIP.PNG: not a BMP or PNG file"},
        {"FUURIN.bmp", "ovDraw::LoadObject: FUURIN.bmp: no such file beside the executable (" + folder + ")"},
        {"cut.png", "ovDraw::LoadObject: cut.png: PNG file cut short"},
        {"\x95\x5C.png", "ovDraw::LoadObject: \xE8\xA1\xA8.png: PNG file cut short"},
    };
    // Every reason shows the same box text, and only the line and LastError carry the detail;
    // ClearBoxes makes each load account for exactly one box.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hl::ClearBoxes();
        testing::internal::CaptureStderr();
        EXPECT_EQ(ovDraw::LoadObject(c.name, 2), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line + "\n");
        EXPECT_EQ(std::string(ovSystem::LastError()), c.line);
        ASSERT_EQ(hl::Boxes().size(), 1u);
        EXPECT_EQ(hl::Boxes()[0].text, ErrorText("ovDraw::LoadObject", ovDraw::texts::kBmpUnreadable));
    }
    // SwapObject names itself; a failure without a file keeps the box's words.
    const int object = ovDraw::CreateObject(2, 2, 2);
    EXPECT_EQ(ovDraw::SwapObject("ship.png", object, 2), 0);
    EXPECT_EQ(std::string(ovSystem::LastError()), "ovDraw::SwapObject: ship.png: not a BMP or PNG file");
    // A 31-character name fails with no per-file detail, so LastError has the plain Error form and
    // only its prefix is checked.
    EXPECT_EQ(ovDraw::LoadObject(std::string(31, 'a').c_str(), 2), 0);
    EXPECT_EQ(std::string(ovSystem::LastError()).rfind("ovSystem::Error: ovDraw::LoadObject : ", 0), 0u)
        << ovSystem::LastError();
}

TEST_F(ErrorLineTest, ADetailLeftForOneCallIsNotWrittenForAnother)
{
    // A detail is left for LoadObject; the CreateObject error uses the plain form and drops it, so
    // the later LoadObject error does not pick it up.
    ovSystem::detail::SetFailureDetail("ovDraw::LoadObject", "A.BMP", "reason");
    ovSystem::Error("ovDraw::CreateObject", "x", 5);
    EXPECT_EQ(std::string(ovSystem::LastError()), "ovSystem::Error: ovDraw::CreateObject : x (code 0x00000005)");
    ovSystem::Error("ovDraw::LoadObject", "x", 5);  // the detail went with the other error
    EXPECT_EQ(std::string(ovSystem::LastError()), "ovSystem::Error: ovDraw::LoadObject : x (code 0x00000005)");
}

TEST_F(ErrorLineTest, QuietErrorsTurnEveryBoxIntoItsLineAlone)
{
    // With logging off, every line captured below must come from quiet mode; 80 identical failures
    // must give 80 lines, none of them merged.
    ovSystem::QuietErrors = 1;
    ovSystem::detail::LogErrors = false;  // the quiet mode writes its lines regardless
    ASSERT_EQ(ovDraw::Screen(180, 360, 2), 1);
    hl::ClearBoxes();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 80; ++i) EXPECT_EQ(ovDraw::LoadObject("missing.bmp", 2), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    // Logging is turned back on right after the capture, before any expectation can fail.
    ovSystem::detail::LogErrors = true;
    EXPECT_TRUE(hl::Boxes().empty());
    const std::string line = "ovDraw::LoadObject: missing.bmp: no such file beside the executable (" + folder + ")\n";
    std::string expected;
    for (int i = 0; i < 80; ++i) expected += line;
    EXPECT_EQ(err, expected);
}

using ErrorLineDeathTest = ::testing::Test;

TEST_F(ErrorLineDeathTest, AnEngineCallBeforeThePlatformStartsEndsWithOneLine)
{
    // The threadsafe style runs the test afresh in the child, so the platform is not started there
    // when the call is made.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The anchors hold the whole of standard error to one line ending in a newline.
    EXPECT_EXIT(ovDraw::LoadObject("SHIP.PNG", 0), ::testing::ExitedWithCode(1),
                "^ovDraw::LoadObject: called before the platform was started; .*ovSystem::Run.*\n$");
    EXPECT_EXIT(ovSystem::Message("hello"), ::testing::ExitedWithCode(1),
                "^ovSystem::Message: called before the platform was started");
}
