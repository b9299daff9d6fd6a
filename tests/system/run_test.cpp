// Running an application through the public entry points, and the run-time
// conversion of UTF-8 text to the engine's Shift-JIS.

#include "draw/draw.h"
#include "platform/headless/headless.h"
#include "platform/window.h"
#include "system/system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

namespace {

namespace hl = ovPlatform::headless;

std::string SeenCommandLine;
int StartupCalls = 0;

void Startup()
{
    ++StartupCalls;
    SeenCommandLine = ovSystem::CommandLine();
    ovDraw::Screen(-1, -1, 1);  // the window's client size
    ovSystem::SceneNumber = 1;
}
void NoActivate(int) {}
void QuitOnEscape(int key)
{
    if (key == VK_ESCAPE) ovSystem::Quit();
}
void Scene()
{
    ovDraw::Clear();
    ovDraw::Flip();
}

// RunHeadless starts the backend itself when needed, hands the arguments
// over as one command line, and makes the window of the application's title
// and size (the toy's when it names none, or a size out of range).
struct WindowCase {
    const char* name;
    const char* title;
    int width, height;
    const char* expectedTitle;  // Shift-JIS
    int expectedWidth, expectedHeight;
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

// One suite for the file; only the window cases use the parameter.
class RunTest : public testing::TestWithParam<WindowCase> {};

TEST_F(RunTest, WithoutADisplayRunSaysWhyInOneLineAndReturnsOne)
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    const ovSystem::Application app = {Startup, NoActivate, QuitOnEscape, {nullptr, Scene}};
    char name[] = "/some/where/mygame";
    char* argv[] = {name, nullptr};
    testing::internal::CaptureStderr();
    int rc = ovSystem::Run(app, 1, argv);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(StartupCalls, 0);
    EXPECT_EQ(err.rfind("mygame: ", 0), 0u) << err;
    EXPECT_NE(err.find("DISPLAY"), std::string::npos) << err;
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line";
}

TEST_P(RunTest, RunHeadlessMakesTheApplicationsWindowAndPassesArguments)
{
    const WindowCase& c = GetParam();
    ovSystem::Application app = {Startup, NoActivate, QuitOnEscape, {nullptr, Scene}};
    app.title = c.title;
    app.width = c.width;
    app.height = c.height;
    ASSERT_TRUE(ovSystem::StartHeadless());
    hl::WindowInfo window{};
    hl::SetFrameHook([&](unsigned frame) {
        if (frame == 3) {
            window = hl::MainWindowInfo();
            hl::PressKey(VK_ESCAPE);
        }
        if (frame > 50) hl::CloseBox();
    });
    char a0[] = "game", a1[] = "-x", a2[] = "two words";
    char* argv[] = {a0, a1, a2, nullptr};
    EXPECT_EQ(ovSystem::RunHeadless(app, 3, argv), 0);
    EXPECT_EQ(StartupCalls, 1);
    EXPECT_EQ(SeenCommandLine, "-x two words");
    EXPECT_EQ(window.title, c.expectedTitle);
    EXPECT_EQ(window.clientWidth, c.expectedWidth);
    EXPECT_EQ(window.clientHeight, c.expectedHeight);
    EXPECT_EQ(ovDraw::DisplayWidth, c.expectedWidth);
    EXPECT_EQ(hl::WindowImage().width, c.expectedWidth) << "the backend stays up to be read";
    ovSystem::StopHeadless();
}

INSTANTIATE_TEST_SUITE_P(
    Windows, RunTest,
    testing::Values(WindowCase{"Given", "Game", 320, 200, "Game", 320, 200},
                    WindowCase{"NoneGiven", nullptr, 0, 0, "\x95\x97\x97\xE9\x82\xAD\x82\xB6", 180, 360},
                    WindowCase{"OutOfRange", "", 4097, -5, "\x95\x97\x97\xE9\x82\xAD\x82\xB6", 180, 360},
                    WindowCase{"Extremes", "Big", 4096, 1, "Big", 4096, 1}));

struct ConversionCase {
    const char* utf8;
    int size;
    const char* expected;  // Shift-JIS
};

TEST_F(RunTest, Utf8ToSjisConvertsAndCutsAtACharacterBoundary)
{
    const ConversionCase cases[] = {
        {"abc", 16, "abc"},
        {"\xE9\xA2\xA8\xE9\x88\xB4", 16, "\x95\x97\x97\xE9"},                 // two kanji
        {"\xE8\xA1\xA8", 16, "\x95\x5C"},                                     // second byte is a backslash
        {"a\xF0\x9F\x98\x80" "b", 16, "a?b"},                                  // a character Shift-JIS lacks: one '?'
        {"\xFF" "a", 16, "?a"},                                               // not UTF-8 at all
        {"\xE9\xA2\xA8\xE9\x88\xB4", 4, "\x95\x97"},                         // room for 3 bytes: one character
        {"\xE9\xA2\xA8", 2, ""},                                             // never half a character
        {"abc", 1, ""},
        {nullptr, 8, ""},
    };
    for (const ConversionCase& c : cases) {
        char out[32];
        std::memset(out, 'X', sizeof(out));
        int n = ovSystem::Utf8ToSjis(c.utf8, out, c.size);
        EXPECT_STREQ(out, c.expected) << (c.utf8 ? c.utf8 : "null") << " in " << c.size;
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected)));
        EXPECT_EQ(out[c.size], 'X') << "wrote past the buffer";
    }
    char untouched = 'X';
    EXPECT_EQ(ovSystem::Utf8ToSjis("abc", &untouched, 0), 0);
    EXPECT_EQ(untouched, 'X');
}

}  // namespace
