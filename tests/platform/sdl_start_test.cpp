// The desktop backend's start-up failure carries SDL's own reason, so a user
// without a usable display learns why.

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// From SDL itself (the backend links it): the text of its last failure.
extern "C" const char* SDL_GetError(void);

TEST(SdlStartTest, AnUnopenableDisplayIsReportedWithSdlsReason)
{
    setenv("DISPLAY", ":987", 1);  // no such display, and no other driver to fall back to
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    const char* reason = nullptr;
    ASSERT_FALSE(ovPlatform::Start("sdl", &reason));
    ASSERT_NE(reason, nullptr);
    const std::string sdl = SDL_GetError();
    ASSERT_FALSE(sdl.empty());
    const std::string text = reason;
    EXPECT_EQ(text.rfind("the display named by DISPLAY / WAYLAND_DISPLAY cannot be opened", 0), 0u) << text;
    EXPECT_NE(text.find("SDL says: " + sdl), std::string::npos) << text;
}
