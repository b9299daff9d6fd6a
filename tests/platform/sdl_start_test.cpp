// The desktop backend's start-up failure carries SDL's own reason, so a user
// without a usable display learns why.

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(SdlStartTest, AnUnopenableDisplayIsReportedWithSdlsReason)
{
    setenv("DISPLAY", ":987", 1);  // no such display, and no other driver to fall back to
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    const char* reason = nullptr;
    ASSERT_FALSE(ovPlatform::Start("sdl", &reason));
    ASSERT_NE(reason, nullptr);
    const std::string text = reason;
    EXPECT_EQ(text.rfind("the display named by DISPLAY / WAYLAND_DISPLAY cannot be opened", 0), 0u) << text;
    const std::size_t says = text.find("; SDL says: ");
    ASSERT_NE(says, std::string::npos) << text;
    EXPECT_GT(text.size(), says + 12) << "SDL's own text is missing: " << text;
}
