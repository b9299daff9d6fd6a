// Wait slots, the blocking wait, frame timing, the random generator, and
// the error, information and question boxes.

#include "platform/boxes.h"
#include "system/system.h"
#include "system/texts.h"
#include "tests/support/program.h"

#include <cstring>
#include <string>

namespace hl = ovPlatform::headless;
// Uses the headless fixture, whose clock the tests set with SetTime and move with Advance.
class TimingTest : public ovtest::HeadlessTest {};

namespace {

// "ovSystem::SetWait : ウェイトNoが範囲外です" as the box shows it.
std::string ErrorText(const char* context) { return std::string(context) + " : " + ovSystem::texts::kWaitOutOfRange; }

}  // namespace

TEST_F(TimingTest, SeedOneGivesTheKnownSequenceAndStaysInRange)
{
    ovSystem::SeedRandom(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected) EXPECT_EQ(ovSystem::Random(), value);
    // The all-ones seed then checks that 100000 draws stay within 0..32767.
    ovSystem::SeedRandom(0xFFFFFFFFu);
    for (int i = 0; i < 100000; ++i) {
        int r = ovSystem::Random();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
    }
}

// Slots 0 and 11 are refused by both calls, and slot 10 is accepted further down, which marks the
// valid range's ends.
TEST_F(TimingTest, WaitSlotsOutOfRangeShowTheBoxAndChangeNothing)
{
    struct Case {
        int slot;
        bool set;  // SetWait, else InitWait
        const char* context;
    } cases[] = {
        {0, true, "ovSystem::SetWait"},
        {11, true, "ovSystem::SetWait"},
        {0, false, "ovSystem::InitWait"},
        {11, false, "ovSystem::InitWait"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        hl::ClearBoxes();
        // This takes a 12-entry snapshot of the slots, compared afterwards to prove that a refused
        // call wrote nothing.
        DWORD before[12];
        std::memcpy(before, ovSystem::WaitSlots, sizeof(before));
        int result = c.set ? ovSystem::SetWait(c.slot, 5) : ovSystem::InitWait(c.slot);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(std::memcmp(before, ovSystem::WaitSlots, sizeof(before)), 0);
        ASSERT_EQ(hl::Boxes().size(), 1u);
        EXPECT_EQ(hl::Boxes()[0].caption, ovSystem::texts::kErrorCaption);
        EXPECT_EQ(hl::Boxes()[0].text, ErrorText(c.context));
        EXPECT_EQ(hl::Boxes()[0].style, MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
    }
    // Four refused calls give four boxes and four beeps, since every error box beeps.
    EXPECT_EQ(hl::BeepCount(), 4u);  // every error box beeps
    // Slot 10 succeeds without adding a box to the single one left by the last case.
    EXPECT_EQ(ovSystem::SetWait(10, 5), 1);
    EXPECT_EQ(hl::Boxes().size(), 1u);
}

TEST_F(TimingTest, WaitSlotDeadlinesExpireAfterTheirTimeAcrossTheWrap)
{
    hl::SetTime(1000);
    // A wait of 0 ms has already expired when it is checked.
    ovSystem::SetWait(3, 0);
    EXPECT_EQ(ovSystem::CheckWait(3), 1);

    struct Case {
        DWORD start;
        DWORD ms;
    } cases[] = {{1000, 50}, {0xFFFFFFF0u, 0x20}, {0xFFFFFFFFu, 1}, {0xFFFFFFFFu - 49, 50}, {0x7FFFFFFFu, 0xFFFFFFF0u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        hl::SetTime(c.start);
        ovSystem::SetWait(4, c.ms);
        EXPECT_EQ(ovSystem::WaitSlots[4], c.start + c.ms);  // stored wrapped
        EXPECT_EQ(ovSystem::CheckWait(4), 0);
        // One ms before the deadline the slot is still waiting, and it expires exactly at the
        // deadline.
        hl::Advance(c.ms - 1);
        EXPECT_EQ(ovSystem::CheckWait(4), 0);
        hl::Advance(1);
        EXPECT_EQ(ovSystem::CheckWait(4), 1);
        hl::Advance(10);  // and stays expired
        EXPECT_EQ(ovSystem::CheckWait(4), 1);
    }
}

TEST_F(TimingTest, DisarmedSlotsNeverExpire)
{
    // Reset leaves slot 5 disarmed, and InitWait(6) disarms a slot that was armed; neither expires
    // at any clock value, the wrap included.
    ovSystem::Reset();
    ovSystem::SetWait(6, 10);
    ovSystem::InitWait(6);
    for (DWORD now : {0u, 999999998u, 999999999u, 0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(now);
        hl::SetTime(now);
        EXPECT_EQ(ovSystem::CheckWait(5), 0);
        EXPECT_EQ(ovSystem::CheckWait(6), 0);
        EXPECT_EQ(ovSystem::WaitSlots[5], ovSystem::DISARMED);
    }
}

TEST_F(TimingTest, BlockingWaitsThatCrossTheWrapLastTheirTime)
{
    struct Case {
        DWORD start;
        DWORD ms;
    } cases[] = {{0xFFFFFFFFu, 0}, {0xFFFFFFF0u, 15}, {0xFFFFFFF0u, 0x20}, {0xFFFFFFFEu, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        hl::SetTime(c.start);
        // Wait returns the first time strictly after start plus ms, wrapped: 0xFFFFFFFF plus 0
        // returns 0, and 0xFFFFFFF0 plus 0x20 returns 0x11.
        EXPECT_EQ(ovSystem::Wait(c.ms), c.start + c.ms + 1);  // strictly after the time
    }
}

TEST_F(TimingTest, BlockingWaitSpinsUntilTheClockPassesTheDeadline)
{
    hl::SetTime(500);
    // Wait also restarts frame timing: FrameDelta goes to 0 and PreviousFrameTime to the time
    // returned, so Wait(30) from 501 returns 532.
    ovSystem::FrameDelta = 0.5f;
    DWORD returned = ovSystem::Wait(0);
    EXPECT_EQ(returned, 501u);  // strictly after the deadline
    EXPECT_EQ(ovSystem::FrameDelta, 0.0f);
    EXPECT_EQ(ovSystem::PreviousFrameTime, 501u);
    EXPECT_EQ(ovSystem::Wait(30), 532u);
}

TEST_F(TimingTest, FrameTimeUsesTheUnsignedDifference)
{
    // The clock starts 10 ms before the wrap; after 25 ms it reads 15, which UpdateFrameTime
    // returns, and the unsigned difference gives a delta of 0.025 s.
    hl::SetTime(0xFFFFFFFFu - 9);
    ovSystem::ResetFrameTime();
    EXPECT_EQ(ovSystem::FrameDelta, 0.0f);
    hl::Advance(25);  // across the wrap
    EXPECT_EQ(ovSystem::UpdateFrameTime(), 15u);
    EXPECT_FLOAT_EQ(ovSystem::FrameDelta, 0.025f);
}

TEST_F(TimingTest, MessageAndQuestionFormatShowTheCursorAndReset)
{
    // The cursor is hidden first so the test can see that Message shows it again.
    ovSystem::CursorShown = 0;
    ShowCursor(FALSE);
    // The hook runs while the box is open; advancing 5000 ms there makes PreviousFrameTime 100 +
    // 5000 = 5100, so the time spent in the box counts as no frame.
    hl::SetBoxHook([](const hl::BoxRecord&) {
        EXPECT_EQ(ovSystem::MessageBoxOpen, 1);  // set while the box is open
        hl::Advance(5000);
    });
    hl::SetTime(100);
    ovSystem::ResetFrameTime();
    ovSystem::Message("%d-%s", 7, "x");
    ASSERT_EQ(hl::Boxes().size(), 1u);
    // Message appends "\r\n" to the formatted text.
    EXPECT_EQ(hl::Boxes()[0].text, "7-x\r\n");
    EXPECT_EQ(hl::Boxes()[0].caption, ovSystem::texts::kMessageCaption);
    EXPECT_EQ(hl::Boxes()[0].style, MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
    EXPECT_EQ(ovSystem::MessageBoxOpen, 0);
    EXPECT_EQ(ovSystem::CursorShown, 1);
    EXPECT_TRUE(hl::IsCursorVisible());
    EXPECT_EQ(ovSystem::PreviousFrameTime, 5100u);  // the time the box was open is not a frame

    const struct {
        int answer;
        int expected;
    } answers[] = {{IDYES, 1}, {IDNO, 0}, {IDCANCEL, 0}, {0, 0}};
    for (auto a : answers) {
        hl::QueueBoxAnswer(a.answer);
        EXPECT_EQ(ovSystem::Question("q"), a.expected);
        EXPECT_EQ(hl::Boxes().back().style, MB_YESNO | MB_ICONQUESTION);
        EXPECT_EQ(hl::Boxes().back().text, "q\r\n");
    }
    // Each Question also restarts frame timing at the current time.
    EXPECT_EQ(ovSystem::PreviousFrameTime, hl::Now());

    // The error box leaves the frame timing and the cursor alone.
    hl::SetBoxHook(nullptr);
    ovSystem::CursorShown = 0;
    ShowCursor(FALSE);
    DWORD before = ovSystem::PreviousFrameTime;
    // Error returns 0 and adds no "\r\n", and it leaves the cursor hidden.
    EXPECT_EQ(ovSystem::Error("ctx", "msg", 5), 0);
    EXPECT_EQ(hl::Boxes().back().text, "ctx : msg");
    EXPECT_EQ(ovSystem::PreviousFrameTime, before);
    EXPECT_EQ(ovSystem::CursorShown, 0);
    EXPECT_FALSE(hl::IsCursorVisible());
}

TEST_F(TimingTest, LongTextsAreCutAtACharacterBoundary)
{
    // 300 bytes of double-byte characters after one ASCII byte: a cut at 255
    // would split a character.
    std::string text = "a";
    // This gives 1 ASCII byte plus 300 bytes of two-byte characters, against a 255-byte limit.
    for (int i = 0; i < 150; ++i) text += "\x82\xA0";  // あ
    ovSystem::Message("%s", text.c_str());
    const std::string& shown = hl::Boxes().back().text;
    EXPECT_LE(shown.size(), 255u);
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown.substr(shown.size() - 2), "\r\n");
    // After "a" and before "\r\n", an even count of bytes means no character was split.
    EXPECT_EQ((shown.size() - 3) % 2, 0u);  // "a", whole characters, "\r\n"

    std::string context(200, 'c');
    ovSystem::Error(context.c_str(), text.c_str(), 0);
    const std::string& error = hl::Boxes().back().text;
    EXPECT_LE(error.size(), 255u);
    // 200 + 3 + 1 = 204 bytes come before the characters, so an even remainder again means whole
    // characters.
    EXPECT_EQ((error.size() - 204) % 2, 0u);  // context, " : ", "a", whole characters
}
