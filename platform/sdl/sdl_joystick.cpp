// platform/sdl/sdl_joystick.cpp - the SDL backend's joysticks: SDL's game
// controllers and plain joysticks under the numbers 0..15.
//
// A device keeps the lowest number free when it was found; every query first
// drops devices that were unplugged and gives numbers to new ones, so
// hot-plugging needs nothing from the program. A game controller reads as
// its left stick (x, y), right stick (u, r), triggers (z, v), its buttons in
// SDL's order (A, B, X, Y, back, guide, start, left and right stick, left and
// right shoulder, d-pad up, down, left, right, ...) and the d-pad as the hat.
// A plain joystick reads as its first six axes, its first 32 buttons and its
// first hat. The subsystem starts at the first query, with background events
// allowed, so positions are read while the window is inactive too.
//
// DEPENDENCIES: SDL2 joystick and game-controller subsystems.

#include "platform/core/devices_internal.h"
#include "platform/joystick.h"
#include "platform/media_driver.h"

#include <SDL.h>

#include <array>

namespace ovPlatform::sdl {
namespace {

struct Slot {
    SDL_Joystick* joystick = nullptr;
    SDL_GameController* controller = nullptr;
    SDL_JoystickID instance = -1;
};

struct JoystickState {
    bool started = false;
    bool failed = false;
    std::array<Slot, 16> slots;
};

JoystickState J;
JoystickDriver driver;

void CloseSlot(Slot& s)
{
    if (s.controller) SDL_GameControllerClose(s.controller);
    else if (s.joystick) SDL_JoystickClose(s.joystick);
    s = Slot{};
}

void Scan()
{
    SDL_JoystickUpdate();
    for (Slot& s : J.slots)
        if (s.joystick && !SDL_JoystickGetAttached(s.joystick)) CloseSlot(s);
    int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        bool known = false;
        for (const Slot& s : J.slots) known = known || (s.joystick && s.instance == id);
        if (known) continue;
        Slot* free = nullptr;
        for (Slot& s : J.slots) {
            if (!s.joystick) {
                free = &s;
                break;
            }
        }
        if (!free) return;
        if (SDL_IsGameController(i)) {
            free->controller = SDL_GameControllerOpen(i);
            free->joystick = free->controller ? SDL_GameControllerGetJoystick(free->controller) : nullptr;
        } else {
            free->joystick = SDL_JoystickOpen(i);
        }
        if (free->joystick) free->instance = SDL_JoystickInstanceID(free->joystick);
        else *free = Slot{};
    }
}

bool Start()
{
    if (J.started) return true;
    if (J.failed) return false;
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        J.failed = true;
        return false;
    }
    J.started = true;
    return true;
}

DWORD Stick(Sint16 v) { return static_cast<DWORD>(static_cast<int>(v) + 32768); }
DWORD Trigger(Sint16 v) { return v <= 0 ? 0 : static_cast<DWORD>(v) * 65535u / 32767u; }

DWORD Hat(Uint8 hat)
{
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return JOY_POVCENTERED;
    }
}

bool Read(Backend&, unsigned id, JoystickReading* r)
{
    if (id >= J.slots.size() || !Start()) return false;
    Scan();
    Slot& s = J.slots[id];
    if (!s.joystick) return false;
    *r = JoystickReading{{32768, 32768, 32768, 32768, 32768, 32768}, 0, JOY_POVCENTERED};
    if (SDL_GameController* c = s.controller) {
        r->axes[0] = Stick(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX));
        r->axes[1] = Stick(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
        r->axes[2] = Trigger(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        r->axes[3] = Stick(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
        r->axes[4] = Stick(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX));
        r->axes[5] = Trigger(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX && b < 32; ++b)
            if (SDL_GameControllerGetButton(c, static_cast<SDL_GameControllerButton>(b))) r->buttons |= 1u << b;
        Uint8 hat = 0;
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP)) hat |= SDL_HAT_UP;
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) hat |= SDL_HAT_DOWN;
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) hat |= SDL_HAT_LEFT;
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) hat |= SDL_HAT_RIGHT;
        r->pov = Hat(hat);
        return true;
    }
    SDL_Joystick* j = s.joystick;
    int axes = SDL_JoystickNumAxes(j);
    for (int a = 0; a < axes && a < 6; ++a) r->axes[a] = Stick(SDL_JoystickGetAxis(j, a));
    int buttons = SDL_JoystickNumButtons(j);
    for (int b = 0; b < buttons && b < 32; ++b)
        if (SDL_JoystickGetButton(j, b)) r->buttons |= 1u << b;
    if (SDL_JoystickNumHats(j) > 0) r->pov = Hat(SDL_JoystickGetHat(j, 0));
    return true;
}

void Rescan(Backend&)
{
    if (Start()) Scan();
}

}  // namespace

void InstallSdlJoysticks(Backend& b)
{
    J = JoystickState{};  // SDL_Quit (the backend's Quit) closed the previous run's devices
    driver = JoystickDriver{Read, Rescan};
    b.joystick = &driver;
}

}  // namespace ovPlatform::sdl
