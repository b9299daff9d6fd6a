// tests/draw/lock_rules.h - the lock rules of the effects that lock an object
// and the back buffer themselves: the object's surface is locked first; a
// failed Lock of either surface returns 0, draws nothing and leaves neither
// surface locked.
#pragma once

#include "tests/draw/blend_fixture.h"

#include "draw/objects.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ovtest {

// True when nothing holds the surface locked (GetDC refuses a locked one).
inline bool Unlocked(IDirectDrawSurface* surface)
{
    HDC dc = nullptr;
    if (surface->GetDC(&dc) != DD_OK) return false;
    surface->ReleaseDC(dc);
    return true;
}

// call draws object onto the back buffer (it must change some pixel of the
// pattern painted here when nothing fails); name labels the failures.
inline void ExpectLockRules(const std::string& name, int object, const std::function<int()>& call)
{
    namespace hl = ovPlatform::headless;
    using ovPlatform::DisplayStep;
    IDirectDrawSurface* source = ovDraw::Objects[object].surface;
    auto paint = [] {
        BlendFixture::PaintBack([](int x, int y) { return static_cast<std::uint16_t>(0x1111 + x + 7 * y); });
    };
    paint();
    const auto before = BlendFixture::Shot();
    int calls = hl::DisplayStepCalls(DisplayStep::Lock);
    EXPECT_EQ(call(), 1) << name;
    EXPECT_EQ(hl::DisplayStepCalls(DisplayStep::Lock) - calls, 2) << name;
    EXPECT_NE(BlendFixture::Shot().pixels, before.pixels) << name << " draws nothing even when the locks work";

    // A busy surface fails its Lock before the device counts a Lock call, so
    // the count shows which surfaces were tried: the object's first.
    const struct {
        const char* what;
        IDirectDrawSurface* busy;  // holds a DC during the call
        int failAt;                // the n-th Lock of the call fails (0: none)
        int lockCalls;             // Lock calls the device sees
    } cases[] = {{"object busy", source, 0, 0},
                 {"back buffer busy", ovDraw::BackBuffer, 0, 1},
                 {"first Lock fails", nullptr, 1, 1},
                 {"second Lock fails", nullptr, 2, 2}};
    for (const auto& c : cases) {
        paint();
        HDC dc = nullptr;
        if (c.busy != nullptr) {
            ASSERT_EQ(c.busy->GetDC(&dc), DD_OK);
        }
        calls = hl::DisplayStepCalls(DisplayStep::Lock);
        if (c.failAt != 0) hl::FailDisplayStep(DisplayStep::Lock, calls + c.failAt);
        EXPECT_EQ(call(), 0) << name << ": " << c.what;
        EXPECT_EQ(hl::DisplayStepCalls(DisplayStep::Lock) - calls, c.lockCalls) << name << ": " << c.what;
        if (c.busy != nullptr) c.busy->ReleaseDC(dc);
        EXPECT_TRUE(Unlocked(source)) << name << ": " << c.what;
        EXPECT_TRUE(Unlocked(ovDraw::BackBuffer)) << name << ": " << c.what;
        EXPECT_EQ(BlendFixture::Shot().pixels, before.pixels) << name << ": " << c.what;
    }
}

}  // namespace ovtest
