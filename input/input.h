// input/input.h - ovInput: keyboard and mouse state kept by the window
// procedure, the input queries on top of it, and the joysticks.
//
// Every field is an engine-wide int, 0 at start, written by the window
// procedure between frames and read directly by scenes. Virtual-key codes are
// the desktop's (VK_SPACE 32, VK_ESCAPE 27, letters 'A'..'Z'); button code 1
// is the left button, 2 the right one.
#pragma once

#include "platform/joystick.h"
#include "platform/types.h"
#include "system/config.h"

namespace ovInput {

// * * * Mouse * * *

extern int MouseX, MouseY;              // client coordinates of the last WM_MOUSEMOVE
extern int MouseDeltaX, MouseDeltaY;    // movement since the previous frame (the frame loop)
extern int FrameEndMouseX, FrameEndMouseY;  // position at the end of the previous frame
extern int LeftHeld, RightHeld;         // button down now
extern int LeftPressed, RightPressed;   // latched by a press; the application clears them
extern int LeftClick, RightClick;       // pressed during this frame
extern int LeftDoubleClick, RightDoubleClick;  // double-clicked during this frame
extern int HeldButton;                  // 1 or 2 while that button is down, else 0
extern int LastButton;                  // 1 or 2, the last button pressed; cleared by WaitInput
extern int CapturedLeft;                // left button down in capture mode

// * * * Keyboard * * *

extern int HeldKey;                     // last key pressed (normal mode); 0 after its release
extern int PressedKey;                  // the same code, latched; cleared by WaitInput
extern int ScrollerKey;                 // last key pressed while the scroller mode is on
extern int CapturedKey;                 // last key pressed in capture mode
extern int ShiftToggle;                 // inverted by every release of Shift
extern int WatchedKey, WatchedCount;    // releases of the watched key

// * * * Modes, window position, cursor * * *

extern int CaptureMode;                 // 1: input goes only to the captured fields
extern int AltMode;                     // system keys: 0 swallow all; 2 swallow Alt itself; else pass
extern int ClientOriginX, ClientOriginY;  // screen position of the client area (WM_MOVE)
extern int CursorConfined;              // 1 while ConfineCursor holds the cursor
extern int WaitState, WaitMatched;      // WaitInput: 0 idle, 1 armed, 2 matched; the matched code

// * * * Queries * * *

void KeyState(int virtualKey, int* state);  // state: 0 up, 1 just pressed, 2 just released, 3 held
int WaitInput(const int* codes);            // codes ended by 0; the code once pressed and released
int SetMousePos(int x, int y);              // client coordinates; the system's result
void BeginCapture();
void EndCapture();                          // also clears the held key
void SetAltMode(int mode);
void WatchKey(int virtualKey);              // and zero the count
int WatchCount();
int ConfineCursor(int left, int top, int right, int bottom);  // screen coordinates
int ConfineCursorToWindow();                // the display (full screen) or the client area
int FreeCursor();
int IsCursorConfined();

// * * * Joysticks * * *
// Joysticks 0 and 1, buttons numbered from 1. Every query asks the system
// afresh. A joystick that does not answer reads as centred with no button
// down: directions 0, pad 5, outputs 0. Joystick numbers other than 0 and 1,
// and button numbers outside 1..4 (1..32 for JoystickButton), read the same
// way and change no state. Float results are truncated toward zero.
//
// Direction rule per axis, for a position p and the centre c measured at
// start-up: -1 when p <= c / 2, +1 when p >= c + c / 2, else 0 (small x is
// left, small y is up). A joystick that did not answer at start-up has
// centre 0: position 0 then reads -1 and every other position +1.

struct JoystickRecord {
    float analogX, analogY;  // the virtual stick, -100..100
    float axisSpeed;         // units a second the virtual stick moves and springs back
    float ramps[4];          // buttons 1..4, 0..100
    float buttonSpeed;       // units a second a held button's ramp grows
    int states[4];           // buttons 1..4: 0 up, 1 just pressed, 2 just released, 3 held
};

extern JOYINFOEX JoyInfo;                        // the one position record every query reuses
extern int JoystickCentreX[ov::MAX_JOYSTICKS];   // positions at start-up; 0 when it did not answer
extern int JoystickCentreY[ov::MAX_JOYSTICKS];
extern JoystickRecord Joysticks[ov::MAX_JOYSTICKS];

void InitJoystick();                                // display start-up: centres measured, records zeroed
void ResetJoystick();                               // virtual sticks and ramps 0 (speeds and states kept)
void SetJoystickSpeed(int joystick, float axisSpeed, float buttonSpeed);
void JoystickCentre(int joystick, int* x, int* y);
void JoystickPos(int joystick, int* x, int* y);     // 0..65535
void JoystickDirection(int joystick, int* dx, int* dy);  // -1, 0, +1 each
int JoystickPad(int joystick);                      // 7 8 9 / 4 5 6 / 1 2 3 as on a numeric keypad
int JoystickButton(int joystick, int button);       // 1 while down; button 1..32
void JoystickButtons(int joystick, int* b1, int* b2, int* b3, int* b4);
int JoystickButtonState(int joystick, int button);  // four-state as KeyState; 0 during a fade, the scroller or capture
void JoystickButtonStates(int joystick, int* s1, int* s2, int* s3, int* s4);
int JoystickButtonRamp(int joystick, int button);   // grows at buttonSpeed while held, 0 when up; 0..100
void JoystickButtonRamps(int joystick, int* r1, int* r2, int* r3, int* r4);
// The virtual stick: moves at axisSpeed toward +-100 while pushed, springs
// back to exactly 0 at the same speed when released; always -100..100.
void JoystickAnalog(int joystick, int* x, int* y);

}  // namespace ovInput
