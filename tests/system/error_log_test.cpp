// The error box's text and code written to standard error for developers.

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "system/system.h"
#include "system/texts.h"

#include <gtest/gtest.h>

#include <string>

namespace hl = ovPlatform::headless;

namespace {

// Each test starts the headless platform and stops it afterwards; LogErrors is global, so TearDown
// turns it off for the tests that follow.
class ErrorLogTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ovPlatform::Start("headless")); }
    void TearDown() override
    {
        ovSystem::detail::LogErrors = false;
        ovPlatform::Stop();
    }
};

}  // namespace

TEST_F(ErrorLogTest, TheLogNamesTextAndCodeWhileTheBoxStaysAsItIs)
{
    // The message is in Shift-JIS: the box keeps these bytes, while the log line shows them
    // converted to UTF-8.
    const char* message = "\x83" "e\x83X\x83g";  // テスト
    // Both settings must give the same box; only what reaches standard error differs.
    for (bool logging : {true, false}) {
        SCOPED_TRACE(logging);
        ovSystem::detail::LogErrors = logging;
        hl::ClearBoxes();
        testing::internal::CaptureStderr();
        // The code is printed as eight unsigned hex digits, even though it is passed as a negative
        // int.
        EXPECT_EQ(ovSystem::Error("ovDraw::LoadObject", message, static_cast<int>(0x88760082u)), 0);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log, logging ? "ovSystem::Error: ovDraw::LoadObject : \xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88 (code 0x88760082)\n"
                               : "");
        ASSERT_EQ(hl::Boxes().size(), 1u);
        EXPECT_EQ(hl::Boxes()[0].text, std::string("ovDraw::LoadObject : ") + message);
        EXPECT_EQ(hl::Boxes()[0].caption, ovSystem::texts::kErrorCaption);
    }
}
