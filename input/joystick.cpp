// input/joystick.cpp - joysticks 0 and 1 read through the position query:
// directions against the centre measured at start-up, the keypad direction,
// buttons, four-state buttons, button ramps and the virtual analog stick.
//
// Nothing is polled in the background; each operation makes its own query
// into the one engine-wide record. The records hold four buttons and two
// joysticks, so other numbers never reach them. The ramps and the virtual
// stick are clamped after every step, whatever sign the speeds have.
//
// DEPENDENCIES: platform/joystick.h; ovSystem::FrameDelta; ovDraw's fade
// and scroller state; the capture mode of the window procedure.

#include "input/input.h"

#include "draw/draw.h"
#include "system/system.h"

namespace ovInput {

JOYINFOEX JoyInfo{};
int JoystickCentreX[ov::MAX_JOYSTICKS] = {};
int JoystickCentreY[ov::MAX_JOYSTICKS] = {};
JoystickRecord Joysticks[ov::MAX_JOYSTICKS] = {};

namespace {

constexpr DWORD kAxes = JOY_RETURNX | JOY_RETURNY | JOY_USEDEADZONE;

bool ValidJoystick(int joystick) { return joystick >= 0 && joystick < ov::MAX_JOYSTICKS; }
bool ValidButton(int button) { return button >= 1 && button <= 4; }

// Asks the system for joystick's state; false when it does not answer.
bool Query(int joystick, DWORD flags)
{
    if (!ValidJoystick(joystick)) return false;
    JoyInfo.dwSize = sizeof(JOYINFOEX);
    JoyInfo.dwFlags = flags;
    return joyGetPosEx(static_cast<UINT>(joystick), &JoyInfo) == JOYERR_NOERROR;
}

int Direction(DWORD position, int centre)
{
    int p = static_cast<int>(position);
    int half = centre / 2;
    if (p <= half) return -1;
    if (p >= centre + half) return 1;
    return 0;
}

bool Down(int button) { return (JoyInfo.dwButtons >> (button - 1)) & 1u; }

void Put(int* out, int value)
{
    if (out) *out = value;
}

int NextState(int state, bool down)
{
    if (down) state = state == 0 ? 1 : 3;
    else state = (state == 1 || state == 3) ? 2 : 0;
    if (ovDraw::TransitionStep != 0 || ovDraw::ScrollerMode || CaptureMode) state = 0;
    return state;
}

// A step that is not a number (a speed that is none, or an infinite speed
// in a frame of length 0) moves nothing: the value must stay a number to be
// truncated to an int.
float Step(float speed)
{
    float step = ovSystem::FrameDelta * speed;
    return step == step ? step : 0.0f;
}

float NextRamp(float ramp, bool down, float speed)
{
    if (!down) return 0.0f;
    ramp += Step(speed);
    if (ramp >= 100.0f) ramp = 100.0f;
    if (ramp < 0.0f) ramp = 0.0f;  // a negative speed drains it, no further
    return ramp;
}

float NextAnalog(float value, int direction, float speed)
{
    const float step = Step(speed);
    if (direction != 0) {
        value += static_cast<float>(direction) * step;
    } else {
        if (value > 0.0f) {
            value -= step;
            if (value < 0.0f) value = 0.0f;
        }
        if (value < 0.0f) {
            value += step;
            if (value > 0.0f) value = 0.0f;
        }
    }
    // Also after a spring-back: a negative speed drives the stick away from 0.
    if (value >= 100.0f) value = 100.0f;
    if (value <= -100.0f) value = -100.0f;
    return value;
}

}  // namespace

void InitJoystick()
{
    joyConfigChanged(0);
    for (int j = 0; j < ov::MAX_JOYSTICKS; ++j) {
        if (Query(j, JOY_RETURNALL | JOY_USEDEADZONE)) {
            JoystickCentreX[j] = static_cast<int>(JoyInfo.dwXpos);
            JoystickCentreY[j] = static_cast<int>(JoyInfo.dwYpos);
        } else {
            JoystickCentreX[j] = 0;
            JoystickCentreY[j] = 0;
        }
    }
    for (JoystickRecord& r : Joysticks) r = JoystickRecord{};
}

void ResetJoystick()
{
    for (JoystickRecord& r : Joysticks) {
        r.analogX = r.analogY = 0.0f;
        for (float& ramp : r.ramps) ramp = 0.0f;
    }
}

void SetJoystickSpeed(int joystick, float axisSpeed, float buttonSpeed)
{
    if (!ValidJoystick(joystick)) return;
    Joysticks[joystick].axisSpeed = axisSpeed;
    Joysticks[joystick].buttonSpeed = buttonSpeed;
}

void JoystickCentre(int joystick, int* x, int* y)
{
    bool valid = ValidJoystick(joystick);
    Put(x, valid ? JoystickCentreX[joystick] : 0);
    Put(y, valid ? JoystickCentreY[joystick] : 0);
}

void JoystickPos(int joystick, int* x, int* y)
{
    bool ok = Query(joystick, kAxes);
    Put(x, ok ? static_cast<int>(JoyInfo.dwXpos) : 0);
    Put(y, ok ? static_cast<int>(JoyInfo.dwYpos) : 0);
}

void JoystickDirection(int joystick, int* dx, int* dy)
{
    bool ok = Query(joystick, kAxes);
    Put(dx, ok ? Direction(JoyInfo.dwXpos, JoystickCentreX[joystick]) : 0);
    Put(dy, ok ? Direction(JoyInfo.dwYpos, JoystickCentreY[joystick]) : 0);
}

int JoystickPad(int joystick)
{
    int dx = 0, dy = 0;
    JoystickDirection(joystick, &dx, &dy);
    return 5 + dx - 3 * dy;
}

int JoystickButton(int joystick, int button)
{
    if (button < 1 || button > 32 || !Query(joystick, JOY_RETURNBUTTONS)) return 0;
    return Down(button) ? 1 : 0;
}

void JoystickButtons(int joystick, int* b1, int* b2, int* b3, int* b4)
{
    bool ok = Query(joystick, JOY_RETURNBUTTONS);
    int* outs[4] = {b1, b2, b3, b4};
    for (int b = 0; b < 4; ++b) Put(outs[b], ok && Down(b + 1) ? 1 : 0);
}

int JoystickButtonState(int joystick, int button)
{
    if (!ValidButton(button) || !Query(joystick, JOY_RETURNBUTTONS)) return 0;
    int& state = Joysticks[joystick].states[button - 1];
    state = NextState(state, Down(button));
    return state;
}

void JoystickButtonStates(int joystick, int* s1, int* s2, int* s3, int* s4)
{
    int* outs[4] = {s1, s2, s3, s4};
    if (!Query(joystick, JOY_RETURNBUTTONS)) {
        for (int* out : outs) Put(out, 0);
        return;
    }
    for (int b = 0; b < 4; ++b) {
        int& state = Joysticks[joystick].states[b];
        state = NextState(state, Down(b + 1));
        Put(outs[b], state);
    }
}

int JoystickButtonRamp(int joystick, int button)
{
    if (!ValidJoystick(joystick) || !ValidButton(button)) return 0;
    JoystickRecord& r = Joysticks[joystick];
    bool down = Query(joystick, JOY_RETURNBUTTONS) && Down(button);  // no answer counts as up
    r.ramps[button - 1] = NextRamp(r.ramps[button - 1], down, r.buttonSpeed);
    return static_cast<int>(r.ramps[button - 1]);
}

void JoystickButtonRamps(int joystick, int* r1, int* r2, int* r3, int* r4)
{
    int* outs[4] = {r1, r2, r3, r4};
    if (!Query(joystick, JOY_RETURNBUTTONS)) {
        for (int* out : outs) Put(out, 0);
        return;
    }
    JoystickRecord& r = Joysticks[joystick];
    for (int b = 0; b < 4; ++b) {
        r.ramps[b] = NextRamp(r.ramps[b], Down(b + 1), r.buttonSpeed);
        Put(outs[b], static_cast<int>(r.ramps[b]));
    }
}

void JoystickAnalog(int joystick, int* x, int* y)
{
    if (!Query(joystick, kAxes)) {
        Put(x, 0);
        Put(y, 0);
        return;
    }
    JoystickRecord& r = Joysticks[joystick];
    r.analogX = NextAnalog(r.analogX, Direction(JoyInfo.dwXpos, JoystickCentreX[joystick]), r.axisSpeed);
    r.analogY = NextAnalog(r.analogY, Direction(JoyInfo.dwYpos, JoystickCentreY[joystick]), r.axisSpeed);
    Put(x, static_cast<int>(r.analogX));
    Put(y, static_cast<int>(r.analogY));
}

}  // namespace ovInput
