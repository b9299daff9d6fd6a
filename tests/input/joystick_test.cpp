// Joysticks: the start-up measure, directions, the keypad, buttons, the
// four-state buttons, ramps and the virtual stick, on headless joysticks.

#include "draw/draw.h"
#include "input/input.h"
#include "platform/headless/headless.h"
#include "platform/joystick.h"
#include "platform/platform.h"
#include "system/system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace hl = ovPlatform::headless;
using namespace ovInput;

namespace {

// Only x, y and the buttons are set; every other field (z and pov among them) keeps
// JoystickInput's own default, which the position-query test overrides by hand.
hl::JoystickInput Stick(DWORD x, DWORD y, DWORD buttons = 0)
{
    hl::JoystickInput in;
    in.x = x;
    in.y = y;
    in.buttons = buttons;
    return in;
}

// The middle of the 0..65535 axis range; every threshold below is worked from it, for example c /
// 2 = 16384 and c + c / 2 = 49152.
constexpr DWORD kMiddle = 32768;

// Joystick 0 answers at start-up with its stick at rest; joystick 1 is absent.
class JoystickTest : public ::testing::Test {
protected:
    // Joystick 0 must be set before InitJoystick so the start-up measure finds it answering;
    // joystick 1 is never set here, so it counts as absent at start-up.
    void SetUp() override
    {
        ASSERT_TRUE(ovPlatform::Start("headless"));
        hl::SetJoystick(0, Stick(kMiddle, kMiddle));
        InitJoystick();
        // Each poll advances speeds by a quarter second: the ramp test relies on it, where speed
        // 50 gives 12.5 per poll.
        ovSystem::FrameDelta = 0.25f;
    }
    void TearDown() override { ovPlatform::Stop(); }

    // Replaces joystick 0's whole input, so buttons left out read as released.
    static void Set(DWORD x, DWORD y, DWORD buttons = 0) { hl::SetJoystick(0, Stick(x, y, buttons)); }
};

}  // namespace

TEST_F(JoystickTest, StartUpMeasuresTheCentreOfEachJoystickThatAnswers)
{
    // One configuration change is expected from the single InitJoystick that SetUp made.
    EXPECT_EQ(hl::JoystickConfigChanges(), 1u);
    int x = -1, y = -1;
    JoystickCentre(0, &x, &y);
    EXPECT_EQ(x, static_cast<int>(kMiddle));
    EXPECT_EQ(y, static_cast<int>(kMiddle));
    // Measured with the dead zone: a stick resting slightly off the middle counts as centred.
    hl::SetJoystick(1, Stick(kMiddle + 1000, kMiddle - 1000));
    // Measuring again picks up joystick 1 now that it answers; its offset of 1000 lies inside the
    // 2048 dead zone, so the centre is stored as kMiddle.
    InitJoystick();
    JoystickCentre(1, &x, &y);
    EXPECT_EQ(x, static_cast<int>(kMiddle));
    EXPECT_EQ(y, static_cast<int>(kMiddle));
}

TEST_F(JoystickTest, AJoystickAbsentAtStartUpHasCentreZero)
{
    // With a centre of 0 both thresholds are 0: x = 0 is at or below c / 2, giving -1, and y = 1
    // is at or above c + c / 2, giving +1.
    hl::SetJoystick(1, Stick(0, 1));  // plugged in after start-up
    int x = -1, y = -1, dx = 9, dy = 9;
    JoystickCentre(1, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    JoystickDirection(1, &dx, &dy);
    EXPECT_EQ(dx, -1);  // position 0
    EXPECT_EQ(dy, 1);   // anything else
    JoystickPos(1, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 1);
}

TEST_F(JoystickTest, DirectionsFollowTheThresholdsAndMakeTheKeypad)
{
    // Centre c: -1 up to c / 2, +1 from c + c / 2 (the dead zone is near the middle only).
    const DWORD c = kMiddle, half = kMiddle / 2;
    struct Case {
        DWORD x, y;
        int dx, dy, pad;
    };
    // The pad digit follows the numeric keypad, 5 + dx - 3 * dy: up-right gives 5 + 1 + 3 = 9,
    // down-left gives 5 - 1 - 3 = 1.
    const Case cases[] = {
        {c, c, 0, 0, 5},
        {65535, 0, 1, -1, 9},          // up-right
        {0, 0, -1, -1, 7},
        {c, 0, 0, -1, 8},
        {0, 65535, -1, 1, 1},
        {65535, 65535, 1, 1, 3},
        {0, c, -1, 0, 4},
        {65535, c, 1, 0, 6},
        {c, 65535, 0, 1, 2},
        {half, c, -1, 0, 4},           // on the lower threshold
        {half + 1, c, 0, 0, 5},
        {c + half - 1, c, 0, 0, 5},
        {c + half, c, 1, 0, 6},        // on the upper threshold
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
        Set(k.x, k.y);
        int dx = 9, dy = 9;
        JoystickDirection(0, &dx, &dy);
        EXPECT_EQ(dx, k.dx);
        EXPECT_EQ(dy, k.dy);
        EXPECT_EQ(JoystickPad(0), k.pad);
    }
    // An unplugged stick reads as centred on the keypad.
    hl::UnplugJoystick(0);
    EXPECT_EQ(JoystickPad(0), 5);
}

TEST_F(JoystickTest, ButtonsAreBitsFromOne)
{
    // Button n is bit n - 1, so 0b1010 holds buttons 2 and 4, and bit 31 is button 32; the
    // four-button form reads buttons 1 to 4 only.
    Set(kMiddle, kMiddle, 0b1010 | (1u << 31));
    EXPECT_EQ(JoystickButton(0, 1), 0);
    EXPECT_EQ(JoystickButton(0, 2), 1);
    EXPECT_EQ(JoystickButton(0, 4), 1);
    EXPECT_EQ(JoystickButton(0, 32), 1);
    int b[4] = {9, 9, 9, 9};
    JoystickButtons(0, &b[0], &b[1], &b[2], &b[3]);
    EXPECT_EQ(std::vector<int>(b, b + 4), (std::vector<int>{0, 1, 0, 1}));
}

TEST_F(JoystickTest, ButtonNumbersOutsideTheRangeReadZero)
{
    // Every bit is set, so a nonzero result could only come from a button number read outside
    // 1..32.
    Set(kMiddle, kMiddle, 0xFFFFFFFFu);  // every button down
    for (int button : {0, 33, -1, 64}) EXPECT_EQ(JoystickButton(0, button), 0) << button;
    const JoystickRecord before[2] = {Joysticks[0], Joysticks[1]};
    // A nonzero speed makes sure a zero ramp comes from the range check, not from a zero speed;
    // button 5 is held yet still reads 0, so states and ramps cover buttons 1 to 4.
    SetJoystickSpeed(0, 100.0f, 100.0f);
    for (int button : {0, 5, -1, 100}) {
        EXPECT_EQ(JoystickButtonState(0, button), 0) << button;
        EXPECT_EQ(JoystickButtonRamp(0, button), 0) << button;
    }
    // Out-of-range queries must not write into either record, including joystick 1's, which was
    // never touched.
    EXPECT_EQ(std::memcmp(Joysticks[0].states, before[0].states, sizeof(before[0].states)), 0);
    EXPECT_EQ(std::memcmp(Joysticks[0].ramps, before[0].ramps, sizeof(before[0].ramps)), 0);
    EXPECT_EQ(std::memcmp(&Joysticks[1], &before[1], sizeof(JoystickRecord)), 0);
}

TEST_F(JoystickTest, JoystickNumbersOtherThanZeroAndOneReadAsNotAnswering)
{
    // Joysticks 2 and 3 answer in the backend with everything held, so any nonzero read would mean
    // the number was not rejected.
    for (unsigned j : {2u, 3u}) hl::SetJoystick(j, Stick(0, 0, 0xFFFFFFFFu));
    const JoystickRecord before[2] = {Joysticks[0], Joysticks[1]};
    for (int j : {2, 3, -1}) {
        SCOPED_TRACE(j);
        int a = 9, b = 9, c = 9, d = 9;
        SetJoystickSpeed(j, 100.0f, 100.0f);
        JoystickCentre(j, &a, &b);
        EXPECT_EQ(a + b, 0);
        JoystickPos(j, &a, &b);
        EXPECT_EQ(a + b, 0);
        JoystickDirection(j, &a, &b);
        EXPECT_EQ(a | b, 0);
        EXPECT_EQ(JoystickPad(j), 5);
        EXPECT_EQ(JoystickButton(j, 1), 0);
        EXPECT_EQ(JoystickButtonState(j, 1), 0);
        EXPECT_EQ(JoystickButtonRamp(j, 1), 0);
        JoystickButtonStates(j, &a, &b, &c, &d);
        EXPECT_EQ(a | b | c | d, 0);
        JoystickButtonRamps(j, &a, &b, &c, &d);
        EXPECT_EQ(a | b | c | d, 0);
        JoystickAnalog(j, &a, &b);
        EXPECT_EQ(a | b, 0);
    }
    // Even SetJoystickSpeed with a rejected number must leave both records as they were.
    EXPECT_EQ(std::memcmp(Joysticks, before, sizeof(before)), 0);
}

TEST_F(JoystickTest, FourStateButtonsSeeAReleaseAndPressBetweenPolls)
{
    // Down, held, released, up, pressed, released, pressed again: 3, not 1.
    const bool down[] = {true, true, false, false, true, false, true};
    // States read 0 up, 1 pressed, 3 held, 2 released; a press reads 1 only from state 0, so the
    // last press, made from state 2, reads 3.
    const int expected[] = {1, 3, 2, 0, 1, 2, 3};
    for (std::size_t i = 0; i < std::size(down); ++i) {
        Set(kMiddle, kMiddle, down[i] ? 0b0100 : 0);
        EXPECT_EQ(JoystickButtonState(0, 3), expected[i]) << "poll " << i;
    }
    // The four-button form runs the same rule on each button (button 3 was held).
    Set(kMiddle, kMiddle, 0b0001);
    int s[4];
    JoystickButtonStates(0, &s[0], &s[1], &s[2], &s[3]);
    EXPECT_EQ(std::vector<int>(s, s + 4), (std::vector<int>{1, 0, 2, 0}));
}

TEST_F(JoystickTest, FadesTheScrollerAndCaptureForceEveryStateToZero)
{
    struct Mode {
        int* flag;
        const char* name;
    };
    // Each mode flag stops every button from being seen while it is nonzero, even with all four
    // held.
    for (Mode m : {Mode{&ovDraw::TransitionStep, "fade"}, Mode{&ovDraw::ScrollerMode, "scroller"},
                   Mode{&ovInput::CaptureMode, "capture"}}) {
        SCOPED_TRACE(m.name);
        Set(kMiddle, kMiddle, 0b1111);
        *m.flag = 1;
        EXPECT_EQ(JoystickButtonState(0, 1), 0);
        int s[4] = {9, 9, 9, 9};
        JoystickButtonStates(0, &s[0], &s[1], &s[2], &s[3]);
        EXPECT_EQ(std::vector<int>(s, s + 4), (std::vector<int>{0, 0, 0, 0}));
        *m.flag = 0;
        EXPECT_EQ(JoystickButtonState(0, 1), 1);  // pressed afresh once it is over
        // Releasing and polling here settles every button before the next mode's round.
        Set(kMiddle, kMiddle, 0);
        JoystickButtonStates(0, &s[0], &s[1], &s[2], &s[3]);
    }
}

TEST_F(JoystickTest, ARampReachesHundredInTwoSecondsAtSpeedFiftyAndDropsOnRelease)
{
    SetJoystickSpeed(0, 0.0f, 50.0f);
    Set(kMiddle, kMiddle, 0b0001);
    std::vector<int> ramp;
    // At speed 50 and 0.25 s per poll each step adds 12.5, truncated when read: 12, 25, 37, and so
    // on up to 100 at the eighth poll, then capped.
    for (int i = 0; i < 10; ++i) ramp.push_back(JoystickButtonRamp(0, 1));  // 0.25 s each
    EXPECT_EQ(ramp, (std::vector<int>{12, 25, 37, 50, 62, 75, 87, 100, 100, 100}));
    Set(kMiddle, kMiddle, 0);
    // A release drops the ramp straight to 0 rather than draining it.
    EXPECT_EQ(JoystickButtonRamp(0, 1), 0);
    // The four-button form, and speeds of 0 (the default) keep ramps at 0.
    Set(kMiddle, kMiddle, 0b0011);
    int r[4];
    JoystickButtonRamps(0, &r[0], &r[1], &r[2], &r[3]);
    // Button 1 starts again from 0 after its release, so both held buttons read 12.
    EXPECT_EQ(std::vector<int>(r, r + 4), (std::vector<int>{12, 12, 0, 0}));
    hl::SetJoystick(1, Stick(kMiddle, kMiddle, 0b0001));
    // Joystick 1 was never given a speed, so its ramp stays at 0 although its button is held.
    EXPECT_EQ(JoystickButtonRamp(1, 1), 0);
}

TEST_F(JoystickTest, TheVirtualStickMovesAndSpringsBackToExactlyZero)
{
    SetJoystickSpeed(0, 100.0f, 0.0f);
    // At 0.125 s per poll and speed 100, each poll moves the stick by 12.5, so 100 is reached in 8
    // polls, one second.
    ovSystem::FrameDelta = 0.125f;
    std::vector<int> xs;
    int x = 0, y = 0;
    Set(65535, kMiddle);
    for (int i = 0; i < 9; ++i) {
        JoystickAnalog(0, &x, &y);
        xs.push_back(x);
        EXPECT_EQ(y, 0);
    }
    EXPECT_EQ(xs, (std::vector<int>{12, 25, 37, 50, 62, 75, 87, 100, 100}));  // one second to 100
    Set(kMiddle, kMiddle);
    xs.clear();
    for (int i = 0; i < 9; ++i) {
        JoystickAnalog(0, &x, &y);
        xs.push_back(x);
    }
    EXPECT_EQ(xs, (std::vector<int>{87, 75, 62, 50, 37, 25, 12, 0, 0}));  // one second back, not past 0
    // The spring-back stops on exactly 0.0f, not on a small remainder below it.
    EXPECT_EQ(Joysticks[0].analogX, 0.0f);
    // Up, then a spring-back that overshoots in one long frame.
    Set(kMiddle, 0);
    JoystickAnalog(0, &x, &y);
    // -12.5 is read as -12, truncated toward zero.
    EXPECT_EQ(y, -12);
    // A 5-second frame at speed 100 would move 500 past the middle; the stored value must still
    // stop at 0.
    ovSystem::FrameDelta = 5.0f;
    Set(kMiddle, kMiddle);
    JoystickAnalog(0, &x, &y);
    EXPECT_EQ(Joysticks[0].analogY, 0.0f);
    // ResetJoystick is expected to keep the speeds it was given.
    ResetJoystick();
    EXPECT_EQ(Joysticks[0].axisSpeed, 100.0f);
}

TEST_F(JoystickTest, NegativeSpeedsStayWithinTheRanges)
{
    // FrameDelta is still 0.25 from SetUp, so two polls at speed 100 give 2 × 25 = 50.
    SetJoystickSpeed(0, 100.0f, -50.0f);
    Set(65535, kMiddle, 0b0001);
    int x = 0, y = 0;
    JoystickAnalog(0, &x, &y);
    JoystickAnalog(0, &x, &y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(JoystickButtonRamp(0, 1), 0);  // a negative ramp speed drains it to 0, no further
    EXPECT_EQ(Joysticks[0].ramps[0], 0.0f);
    // Released with a negative speed the "spring-back" pushes outward: held at 100.
    SetJoystickSpeed(0, -100.0f, 0.0f);
    Set(kMiddle, kMiddle);
    // Starting from 50, a speed of -100 pushes outward 25 per poll and is capped at 100.
    for (int i = 0; i < 10; ++i) JoystickAnalog(0, &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(Joysticks[0].analogX, 100.0f);
    // Speeds that make no number move nothing: NaN, and infinity in a frame of length 0.
    ovSystem::FrameDelta = 0.0f;
    // INFINITY × 0 is NaN, and a NaN speed must leave both the stick and the ramp where they were.
    SetJoystickSpeed(0, INFINITY, NAN);
    Set(0, kMiddle, 0b0001);
    JoystickAnalog(0, &x, &y);
    EXPECT_EQ(Joysticks[0].analogX, 100.0f);
    EXPECT_EQ(JoystickButtonRamp(0, 1), 0);
    EXPECT_EQ(Joysticks[0].ramps[0], 0.0f);
}

TEST_F(JoystickTest, AJoystickThatStopsAnsweringReadsZeroAndKeepsItsRecords)
{
    SetJoystickSpeed(0, 100.0f, 50.0f);
    Set(65535, kMiddle, 0b0011);
    int a, b, c, d;
    JoystickButtonStates(0, &a, &b, &c, &d);
    JoystickButtonRamps(0, &a, &b, &c, &d);
    JoystickAnalog(0, &a, &b);
    // One poll of each kind has filled the record, so the comparison shows the unplugged reads
    // left it unchanged.
    const JoystickRecord before = Joysticks[0];
    hl::UnplugJoystick(0);
    a = b = c = d = 9;
    JoystickPos(0, &a, &b);
    EXPECT_EQ(a | b, 0);
    JoystickButtons(0, &a, &b, &c, &d);
    EXPECT_EQ(a | b | c | d, 0);
    EXPECT_EQ(JoystickButton(0, 1), 0);
    JoystickButtonStates(0, &a, &b, &c, &d);
    EXPECT_EQ(a | b | c | d, 0);
    JoystickButtonRamps(0, &a, &b, &c, &d);
    EXPECT_EQ(a | b | c | d, 0);
    JoystickAnalog(0, &a, &b);
    EXPECT_EQ(a | b, 0);
    EXPECT_EQ(std::memcmp(&Joysticks[0], &before, sizeof(before)), 0);
    // The single-button forms: the state is left, the ramp counts as released.
    EXPECT_EQ(JoystickButtonState(0, 1), 0);
    EXPECT_EQ(Joysticks[0].states[0], before.states[0]);
    EXPECT_EQ(JoystickButtonRamp(0, 1), 0);
    EXPECT_EQ(Joysticks[0].ramps[0], 0.0f);
}

TEST_F(JoystickTest, ThePositionQueryChecksItsRecordAndFillsWhatIsAskedFor)
{
    hl::JoystickInput in = Stick(100, 65535, 0b101);
    in.z = 7;
    in.pov = JOY_POVRIGHT;
    // Joystick 5 is read through joyGetPosEx directly; numbers up to 15 are accepted, and 16 is
    // rejected as a bad parameter.
    hl::SetJoystick(5, in);
    JOYINFOEX info{};
    info.dwSize = sizeof(info);
    info.dwFlags = JOY_RETURNX | JOY_RETURNBUTTONS;
    info.dwYpos = 1234;
    ASSERT_EQ(joyGetPosEx(5, &info), JOYERR_NOERROR);
    EXPECT_EQ(info.dwXpos, 100u);
    EXPECT_EQ(info.dwYpos, 1234u);  // not asked for
    EXPECT_EQ(info.dwButtons, 0b101u);
    // dwButtonNumber counts the set bits: 0b101 holds two buttons.
    EXPECT_EQ(info.dwButtonNumber, 2u);
    info.dwFlags = JOY_RETURNALL;
    ASSERT_EQ(joyGetPosEx(5, &info), JOYERR_NOERROR);
    EXPECT_EQ(info.dwZpos, 7u);
    EXPECT_EQ(info.dwPOV, JOY_POVRIGHT);
    info.dwFlags = JOY_RETURNX | JOY_USEDEADZONE;
    // 2000 below the middle lies inside the 2048 dead zone, while 3000 lies outside it.
    hl::SetJoystick(5, Stick(kMiddle - 2000, 0));
    joyGetPosEx(5, &info);
    EXPECT_EQ(info.dwXpos, kMiddle);
    hl::SetJoystick(5, Stick(kMiddle - 3000, 0));
    joyGetPosEx(5, &info);
    EXPECT_EQ(info.dwXpos, kMiddle - 3000);
    // Joystick 6 is a valid number but was never set, so it reads as unplugged rather than as a
    // bad parameter.
    EXPECT_EQ(joyGetPosEx(6, &info), JOYERR_UNPLUGGED);
    EXPECT_EQ(joyGetPosEx(16, &info), JOYERR_PARMS);
    EXPECT_EQ(joyGetPosEx(5, nullptr), JOYERR_PARMS);
    // A dwSize other than sizeof(JOYINFOEX) is rejected.
    info.dwSize = 48;
    EXPECT_EQ(joyGetPosEx(5, &info), JOYERR_PARMS);
}

TEST_F(JoystickTest, TheAxisQueriesReadPositionsNearTheMiddleAsTheMiddle)
{
    // Within 2048 of the middle on either side: the middle; from 2048 on: as it is.
    struct Case {
        DWORD x, y;
        int readX, readY;
    };
    const Case cases[] = {
        {kMiddle + 2047, kMiddle - 2047, static_cast<int>(kMiddle), static_cast<int>(kMiddle)},
        {kMiddle + 2048, kMiddle - 2048, static_cast<int>(kMiddle + 2048), static_cast<int>(kMiddle - 2048)},
        {0, 65535, 0, 65535},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
        Set(k.x, k.y);
        int x = -1, y = -1;
        JoystickPos(0, &x, &y);
        EXPECT_EQ(x, k.readX);
        EXPECT_EQ(y, k.readY);
    }
    // A joystick whose centre measured 22000 turns right from 33000: a
    // stick at 33000 is inside the dead zone, so it reads as the middle (0);
    // just outside it, right.
    hl::SetJoystick(0, Stick(22000, 22000));
    InitJoystick();
    int dx = 9, dy = 9;
    // The thresholds are 11000 and 33000, but 33000 is only 232 above kMiddle, so it is read as
    // 32768, which is below 33000.
    Set(33000, 22000);
    JoystickDirection(0, &dx, &dy);
    EXPECT_EQ(dx, 0);
    // 34816 lies outside the dead zone and above 33000, so the stick turns right.
    Set(kMiddle + 2048, 22000);
    JoystickDirection(0, &dx, &dy);
    EXPECT_EQ(dx, 1);
}
