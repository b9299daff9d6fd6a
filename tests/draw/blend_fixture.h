// tests/draw/blend_fixture.h - a windowed 180 x 360 display on the headless
// backend at 5-6-5 or 5-5-5 (the test's parameter), the fourteen blend
// effects as a table, and helpers for objects and the back buffer.
#pragma once

#include "draw/draw.h"
#include "input/input.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "system/system.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace ovtest {

// One 16-bit layout and the raw values of a few colours in it.
struct Layout16 {
    int depth;  // what the headless desktop is set to: 16 (5-6-5) or 15 (5-5-5)
    const char* name;
    std::uint16_t white, red, green, blue;  // full channels
    int redShift5, greenShift5;             // where a 5-bit red and green component go
};

inline const Layout16 kRgb565{16, "Rgb565", 0xFFFF, 0xF800, 0x07E0, 0x001F, 11, 6};
inline const Layout16 kRgb555{15, "Rgb555", 0x7FFF, 0x7C00, 0x03E0, 0x001F, 10, 5};

inline void PrintTo(const Layout16& layout, std::ostream* os) { *os << layout.name; }

inline std::string LayoutName(const testing::TestParamInfo<Layout16>& info) { return info.param.name; }

// A blend effect with fixed parameters: (x, y, object, left, top, right, bottom) -> result.
using BlendCall = std::function<int(int, int, int, int, int, int, int)>;

struct BlendMember {
    const char* name;
    BlendCall call;
    bool fiveBit;  // goes through the 5-bit components
};

// The fourteen effects, each with parameters that change most pixels.
inline std::vector<BlendMember> BlendMembers()
{
    using namespace ovDraw;
    return {
        {"PutHalf", [](int x, int y, int o, int l, int t, int r, int b) { return PutHalf(x, y, o, l, t, r, b); }, false},
        {"PutAlpha", [](int x, int y, int o, int l, int t, int r, int b) { return PutAlpha(x, y, 0.3f, o, l, t, r, b); },
         false},
        {"PutAlphaRgb",
         [](int x, int y, int o, int l, int t, int r, int b) { return PutAlphaRgb(x, y, 0.1f, 0.5f, 0.9f, o, l, t, r, b); },
         false},
        {"PutFade", [](int x, int y, int o, int l, int t, int r, int b) { return PutFade(x, y, 12, o, l, t, r, b); }, true},
        {"PutFadeRgb",
         [](int x, int y, int o, int l, int t, int r, int b) { return PutFadeRgb(x, y, 3, 17, 29, o, l, t, r, b); }, true},
        {"PutAdd", [](int x, int y, int o, int l, int t, int r, int b) { return PutAdd(x, y, o, l, t, r, b); }, true},
        {"PutAddLevel",
         [](int x, int y, int o, int l, int t, int r, int b) { return PutAddLevel(x, y, 0.6f, o, l, t, r, b); }, true},
        {"PutSubtract", [](int x, int y, int o, int l, int t, int r, int b) { return PutSubtract(x, y, o, l, t, r, b); },
         true},
        {"PutMask",
         [](int x, int y, int o, int l, int t, int r, int b) { return PutMask(x, y, 1, 0, 1, o, l, t, r, b); }, false},
        {"PutBright",
         [](int x, int y, int o, int l, int t, int r, int b) { return PutBright(x, y, 0.7f, o, l, t, r, b); }, false},
        {"PutBrightRgb",
         [](int x, int y, int o, int l, int t, int r, int b) {
             return PutBrightRgb(x, y, 0.2f, 0.55f, 0.95f, o, l, t, r, b);
         },
         false},
        {"PutDark", [](int x, int y, int o, int l, int t, int r, int b) { return PutDark(x, y, 9, o, l, t, r, b); }, true},
        {"PutDarkRgb",
         [](int x, int y, int o, int l, int t, int r, int b) { return PutDarkRgb(x, y, 30, 15, 1, o, l, t, r, b); }, true},
        {"PutGrey", [](int x, int y, int o, int l, int t, int r, int b) { return PutGrey(x, y, o, l, t, r, b); }, true},
    };
}

class BlendFixture : public testing::TestWithParam<Layout16> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ovPlatform::Start("headless"));
        ovPlatform::headless::SetDesktopDepth(GetParam().depth);
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "BLENDTEST";
        RegisterClassA(&wc);
        HWND window = CreateWindowExA(0, "BLENDTEST", "blend", WS_POPUP, 100, 50, 180, 360, nullptr, nullptr, nullptr,
                                      nullptr);
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOW);
        ovSystem::WindowHandle = window;
        ovInput::ClientOriginX = 100;
        ovInput::ClientOriginY = 50;
        ovDraw::FullScreen = 0;
        ASSERT_EQ(ovDraw::Screen(180, 360, 1), 1);
    }
    void TearDown() override
    {
        ovDraw::ReleaseScreen();
        ovPlatform::Stop();
    }

    const Layout16& L() const { return GetParam(); }

public:
    // A blank object whose pixel (x, y) is pixel(x, y).
    static int MakeObject(int width, int height, const std::function<std::uint16_t(int, int)>& pixel)
    {
        const int object = ovDraw::CreateObject(width, height, 2);
        EXPECT_NE(object, 0);
        if (object == 0) return 0;
        Write(ovDraw::Objects[object].surface, width, height, pixel);
        return object;
    }

    // Every pixel of the back buffer, outside the clip rectangle too.
    static void PaintBack(const std::function<std::uint16_t(int, int)>& pixel) { Write(ovDraw::BackBuffer, 180, 360, pixel); }
    static void PaintBack(std::uint16_t value)
    {
        PaintBack([value](int, int) { return value; });
    }

    static ovPlatform::headless::Image Shot() { return ovPlatform::headless::SurfaceImage(ovDraw::BackBuffer); }

private:
    static void Write(IDirectDrawSurface* s, int width, int height, const std::function<std::uint16_t(int, int)>& pixel)
    {
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof(desc);
        ASSERT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(desc.lpSurface) + y * desc.lPitch);
            for (int x = 0; x < width; ++x) row[x] = pixel(x, y);
        }
        s->Unlock(desc.lpSurface);
    }
};

}  // namespace ovtest
