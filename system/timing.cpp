// system/timing.cpp - wait slots, frame timing and the random generator.
//
// Every time value is a reading of the unsigned 32-bit millisecond clock, or
// a reading plus an offset. Deadlines are stored wrapped (clock + ms), but
// never compared with the clock directly: a slot remembers the reading it was
// armed at, and expires once the time elapsed since then (the clock's
// difference, which stays right across the wrap) reaches its length. So a
// wait that crosses the wrap lasts its time, and a disarmed slot never
// expires, however long the program has run.

#include "system/system.h"
#include "system/texts.h"

#include "input/input.h"
#include "draw/draw.h"
#include "platform/timer.h"

namespace ovSystem {

float FrameDelta = 0.0f;
DWORD PreviousFrameTime = 0;
DWORD WaitSlots[ov::WAIT_SLOTS + 1] = {};
std::uint32_t RandomState = 1;

using texts::kWaitOutOfRange;

namespace {

// Per slot: the clock reading it was armed at, and whether it is disarmed.
// Before the first Reset every slot holds 0 armed at 0: expired.
DWORD ArmedAt[ov::WAIT_SLOTS + 1] = {};
bool Disarmed[ov::WAIT_SLOTS + 1] = {};

void Arm(int slot, DWORD now, DWORD milliseconds)
{
    ArmedAt[slot] = now;
    Disarmed[slot] = false;
    WaitSlots[slot] = now + milliseconds;
}

void Disarm(int slot)
{
    Disarmed[slot] = true;
    WaitSlots[slot] = DISARMED;
}

}  // namespace

int SetWait(int slot, DWORD milliseconds)
{
    if (slot < 1 || slot > 10) return Error("ovSystem::SetWait", kWaitOutOfRange, 0);
    Arm(slot, timeGetTime(), milliseconds);
    return 1;
}

int InitWait(int slot)
{
    if (slot < 1 || slot > 10) return Error("ovSystem::InitWait", kWaitOutOfRange, 0);
    Disarm(slot);
    return 1;
}

// The caller's word is taken for the slot number (1..10), as designed; a
// number outside the table reads as expired rather than outside the array.
int CheckWait(int slot)
{
    if (slot < 0 || slot > ov::WAIT_SLOTS) return 1;
    if (Disarmed[slot]) return 0;
    const DWORD length = WaitSlots[slot] - ArmedAt[slot];
    return static_cast<DWORD>(timeGetTime() - ArmedAt[slot]) >= length ? 1 : 0;
}

DWORD Wait(DWORD milliseconds)
{
    DWORD last = timeGetTime();
    Arm(ov::WAIT_SLOTS, last, milliseconds);
    // Spins on the clock until more than the given time has passed: short
    // waits only. Neither sleeps nor handles messages. The elapsed time is
    // summed in 64 bits, so no reading needs to be seen (the last one before
    // the wrap included) and the longest wait ends too.
    std::uint64_t elapsed = 0;
    while (elapsed <= milliseconds) {
        const DWORD now = timeGetTime();
        elapsed += static_cast<DWORD>(now - last);
        last = now;
    }
    return ResetFrameTime();
}

DWORD ResetFrameTime()
{
    FrameDelta = 0.0f;
    PreviousFrameTime = timeGetTime();
    return PreviousFrameTime;
}

DWORD UpdateFrameTime()
{
    DWORD now = timeGetTime();
    FrameDelta = static_cast<float>(static_cast<DWORD>(now - PreviousFrameTime)) / 1000.0f;
    PreviousFrameTime = timeGetTime();
    return PreviousFrameTime;
}

int Reset()
{
    for (int slot = 0; slot <= ov::WAIT_SLOTS; ++slot) Disarm(slot);
    ovInput::EndCapture();
    ovInput::SetAltMode(0);
    if (ovDraw::FullScreen) ovInput::ConfineCursorToWindow();
    return 1;
}

void SeedRandom(std::uint32_t seed) { RandomState = seed; }

int Random()
{
    RandomState = RandomState * 214013u + 2531011u;
    return static_cast<int>((RandomState >> 16) & 0x7FFF);
}

}  // namespace ovSystem
