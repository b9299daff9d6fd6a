// SIGTERM and SIGINT while a real message box is open on the SDL backend (run
// under xvfb-run): the box lets go and the program ends through its window's
// close road, and the box leaves the screen with it. The program is a child process with one window whose
// procedure quits when the window is destroyed.

#include "platform/boxes.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "tests/support/x11_window.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace x11 = ovtest::x11;

namespace {

class SdlQuitSignal : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!x11::Open()) GTEST_SKIP() << "no X display: run the window tests under xvfb-run";
    }
    void TearDown() override { x11::Close(); }
};

LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The child: a window, a box titled caption, then the message loop. Exit
// code 0 only when the loop ended with WM_QUIT after the box returned IDOK.
[[noreturn]] void Child(const char* caption)
{
    if (!ovPlatform::Start("sdl")) _exit(10);
    WNDCLASSA wc{};
    wc.lpfnWndProc = Procedure;
    wc.lpszClassName = "QUITTEST";
    if (!RegisterClassA(&wc)) _exit(11);
    HWND w = CreateWindowExA(0, "QUITTEST", "quit test", WS_CAPTION, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    if (!w) _exit(12);
    ShowWindow(w, SW_SHOW);
    if (MessageBoxA(w, "waiting", caption, MB_OK) != IDOK) _exit(13);
    for (;;) {
        MSG m;
        if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) _exit(0);
            DispatchMessageA(&m);
        } else {
            WaitMessage();
        }
    }
}

}  // namespace

TEST_F(SdlQuitSignal, TheSignalClosesAnOpenBoxAndTheProgramEndsThroughItsWindow)
{
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        const std::string caption = "QUITBOX" + std::to_string(sig);
        pid_t pid = fork();
        if (pid == 0) Child(caption.c_str());
        ASSERT_GT(pid, 0);
        x11::Window box;
        bool shown = x11::WaitForWindow(caption, 10000, &box);
        EXPECT_TRUE(shown) << "no box titled " << caption;
        kill(pid, sig);
        int code = x11::WaitExit(pid, 10000);  // killed after that
        EXPECT_EQ(code, 0) << "-1: still running 10 s after the signal";
        // The box went with the program (SDL shows it from a process of its own).
        bool gone = false;
        for (int i = 0; i < 100 && !gone; ++i) {
            gone = x11::FindByTitle(caption).empty();
            if (!gone) usleep(20000);
        }
        EXPECT_TRUE(gone) << "the box is still on the screen";
    }
}
