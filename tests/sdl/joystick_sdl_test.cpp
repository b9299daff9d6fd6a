// The SDL backend's joysticks, driven by SDL's virtual joysticks: a plain
// joystick's axes, buttons and hat, a game controller's sticks, triggers,
// buttons and d-pad, and unplugging and plugging in again, all read through
// joyGetPosEx as the engine reads them.

#include "platform/joystick.h"
#include "platform/platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Each test runs on a started SDL backend with the test's own virtual device. Setting an input on
// that device and then calling joyGetPosEx checks the backend's translation into JOYINFOEX.
class SdlJoystick : public ::testing::Test {
protected:
    // When neither display variable is set, SDL cannot start a video driver, so the test is
    // skipped rather than failed.
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if ((!display || !*display) && (!wayland || !*wayland)) {
            GTEST_SKIP() << "no display (DISPLAY and WAYLAND_DISPLAY are unset): run the SDL tests under xvfb-run";
        }
        const char* reason = nullptr;
        ASSERT_TRUE(ovPlatform::Start("sdl", &reason)) << (reason ? reason : "");
        started = true;
        // The backend starts its joystick subsystem at the first query.
        JOYINFOEX info{};
        info.dwSize = sizeof(info);
        info.dwFlags = JOY_RETURNALL;
        // This read comes before any Attach so that the backend has started SDL's joystick
        // subsystem before a virtual device is added. With nothing attached, number 0 must report
        // JOYERR_UNPLUGGED.
        EXPECT_EQ(joyGetPosEx(0, &info), JOYERR_UNPLUGGED);
    }
    void TearDown() override
    {
        // Detach sets handle to null, so only a handle still open at the end of a test is closed
        // here.
        if (handle) SDL_JoystickClose(handle);
        // Stop is called only if Start succeeded; a skipped SetUp never started the backend.
        if (started) ovPlatform::Stop();
    }

    // Attaches a virtual device and opens the test's own handle on it, to set its inputs.
    void Attach(SDL_JoystickType type, int axes, int buttons, int hats)
    {
        // SDL returns a negative device index on failure, hence the check against 0.
        device = SDL_JoystickAttachVirtual(type, axes, buttons, hats);
        ASSERT_GE(device, 0) << SDL_GetError();
        handle = SDL_JoystickOpen(device);
        ASSERT_NE(handle, nullptr) << SDL_GetError();
    }
    // The test's handle is closed before the virtual device is detached, and set to null so that
    // TearDown does not close it again.
    void Detach()
    {
        SDL_JoystickClose(handle);
        handle = nullptr;
        ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
    }

    static MMRESULT Read(UINT number, JOYINFOEX* info)
    {
        *info = JOYINFOEX{};
        info->dwSize = sizeof(*info);
        info->dwFlags = JOY_RETURNALL;
        return joyGetPosEx(number, info);
    }

    // This flag guards the Stop call in TearDown.
    bool started = false;
    // Holds SDL's device index from SDL_JoystickAttachVirtual; -1 until a device is attached.
    int device = -1;
    SDL_Joystick* handle = nullptr;
};

}  // namespace

TEST_F(SdlJoystick, APlainJoystickReadsItsAxesButtonsAndHat)
{
    Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 6, 4, 1);
    const Sint16 axes[6] = {-32768, 32767, 0, -1, 1000, -16384};
    // Each SDL axis value is shifted up by 32768 into the 0..65535 range. For example, -32768
    // gives 0, -1 gives 32767 and 1000 gives 33768.
    const DWORD expected[6] = {0, 65535, 32768, 32767, 33768, 16384};
    for (int a = 0; a < 6; ++a) SDL_JoystickSetVirtualAxis(handle, a, axes[a]);
    SDL_JoystickSetVirtualButton(handle, 0, 1);
    SDL_JoystickSetVirtualButton(handle, 3, 1);
    SDL_JoystickSetVirtualHat(handle, 0, SDL_HAT_LEFTDOWN);
    JOYINFOEX info;
    ASSERT_EQ(Read(0, &info), JOYERR_NOERROR);
    EXPECT_EQ(info.dwXpos, expected[0]);
    EXPECT_EQ(info.dwYpos, expected[1]);
    EXPECT_EQ(info.dwZpos, expected[2]);
    EXPECT_EQ(info.dwRpos, expected[3]);
    EXPECT_EQ(info.dwUpos, expected[4]);
    EXPECT_EQ(info.dwVpos, expected[5]);
    // Buttons 0 and 3 set bits 0 and 3, giving 0x9. dwButtonNumber counts the pressed buttons,
    // here 2.
    EXPECT_EQ(info.dwButtons, 0x9u);
    EXPECT_EQ(info.dwButtonNumber, 2u);
    // dwPOV is in hundredths of a degree, measured clockwise from up, so down-left is 225 degrees,
    // which reads as 22500.
    EXPECT_EQ(info.dwPOV, 22500u);
    // Every hat direction, and the centre.
    const struct {
        Uint8 hat;
        DWORD pov;
    } hats[] = {{SDL_HAT_UP, 0},        {SDL_HAT_RIGHTUP, 4500},   {SDL_HAT_RIGHT, 9000}, {SDL_HAT_RIGHTDOWN, 13500},
                {SDL_HAT_DOWN, 18000},  {SDL_HAT_LEFTDOWN, 22500}, {SDL_HAT_LEFT, 27000}, {SDL_HAT_LEFTUP, 31500},
                {SDL_HAT_CENTERED, JOY_POVCENTERED}};
    for (const auto& h : hats) {
        SDL_JoystickSetVirtualHat(handle, 0, h.hat);
        ASSERT_EQ(Read(0, &info), JOYERR_NOERROR);
        EXPECT_EQ(info.dwPOV, h.pov) << int(h.hat);
    }
}

TEST_F(SdlJoystick, AGameControllerReadsSticksTriggersButtonsAndItsDpadAsTheHat)
{
    // With one axis and one button for each SDL controller axis and button, and no hats, SDL
    // treats the device as a game controller. The d-pad is read only through its buttons.
    Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_TRUE(SDL_IsGameController(device));
    JOYINFOEX info;
    // At rest: sticks in the middle, triggers released, nothing pressed.
    ASSERT_EQ(Read(0, &info), JOYERR_NOERROR);
    EXPECT_EQ(info.dwXpos, 32768u);
    EXPECT_EQ(info.dwZpos, 0u);
    EXPECT_EQ(info.dwButtons, 0u);
    EXPECT_EQ(info.dwPOV, JOY_POVCENTERED);
    SDL_JoystickSetVirtualAxis(handle, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    SDL_JoystickSetVirtualAxis(handle, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    SDL_JoystickSetVirtualAxis(handle, SDL_CONTROLLER_AXIS_RIGHTX, 1000);
    SDL_JoystickSetVirtualAxis(handle, SDL_CONTROLLER_AXIS_RIGHTY, -1000);
    SDL_JoystickSetVirtualAxis(handle, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);   // fully pressed
    SDL_JoystickSetVirtualAxis(handle, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768); // released
    SDL_JoystickSetVirtualButton(handle, SDL_CONTROLLER_BUTTON_B, 1);
    SDL_JoystickSetVirtualButton(handle, SDL_CONTROLLER_BUTTON_START, 1);
    SDL_JoystickSetVirtualButton(handle, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
    SDL_JoystickSetVirtualButton(handle, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
    ASSERT_EQ(Read(0, &info), JOYERR_NOERROR);
    EXPECT_EQ(info.dwXpos, 0u);       // left stick
    EXPECT_EQ(info.dwYpos, 65535u);
    // The right stick's 1000 and -1000 become 33768 and 31768 by the same shift of 32768 as the
    // plain axes.
    EXPECT_EQ(info.dwUpos, 33768u);   // right stick: u across, r down
    EXPECT_EQ(info.dwRpos, 31768u);
    EXPECT_EQ(info.dwZpos, 65535u);   // left trigger
    EXPECT_EQ(info.dwVpos, 0u);       // right trigger
    // Each controller button's SDL enum value is used as its bit position in dwButtons. The d-pad
    // buttons are reported in dwButtons and also in dwPOV.
    const DWORD buttons = (1u << SDL_CONTROLLER_BUTTON_B) | (1u << SDL_CONTROLLER_BUTTON_START) |
                          (1u << SDL_CONTROLLER_BUTTON_DPAD_UP) | (1u << SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(info.dwButtons, buttons);
    EXPECT_EQ(info.dwPOV, 4500u);     // up and right
    SDL_JoystickSetVirtualButton(handle, SDL_CONTROLLER_BUTTON_DPAD_UP, 0);
    SDL_JoystickSetVirtualButton(handle, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0);
    SDL_JoystickSetVirtualButton(handle, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1);
    SDL_JoystickSetVirtualButton(handle, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    ASSERT_EQ(Read(0, &info), JOYERR_NOERROR);
    EXPECT_EQ(info.dwPOV, 22500u);    // down and left
}

TEST_F(SdlJoystick, UnpluggedItStopsAnsweringAndPluggedInAgainItReadsUnderTheSameNumber)
{
    Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2, 0);
    SDL_JoystickSetVirtualAxis(handle, 0, 32767);
    JOYINFOEX info;
    ASSERT_EQ(Read(0, &info), JOYERR_NOERROR);
    EXPECT_EQ(info.dwXpos, 65535u);
    // Only one device is attached, so number 1 has nothing behind it.
    EXPECT_EQ(Read(1, &info), JOYERR_UNPLUGGED);
    Detach();
    // After the detach, the old number stops answering.
    EXPECT_EQ(Read(0, &info), JOYERR_UNPLUGGED);
    Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2, 0);
    SDL_JoystickSetVirtualAxis(handle, 0, -32768);
    SDL_JoystickSetVirtualButton(handle, 1, 1);
    ASSERT_EQ(Read(0, &info), JOYERR_NOERROR);
    EXPECT_EQ(info.dwXpos, 0u);
    EXPECT_EQ(info.dwButtons, 2u);
    // The device attached again takes number 0, not a new number, and number 1 is still empty.
    EXPECT_EQ(Read(1, &info), JOYERR_UNPLUGGED);
}
