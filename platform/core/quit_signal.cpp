// platform/core/quit_signal.cpp - SIGINT and SIGTERM turned into the close
// box's road.
//
// The handler only sets a flag (and, for a second signal, gives the process
// back to the default action); everything else happens on the engine thread,
// which looks at the flag whenever the message loop pumps and while a box
// waits. A backend's wait for events wakes often enough to look (the SDL
// backend waits in slices; the headless one never waits in real time).

#include "platform/core/quit_signal.h"

#include "platform/core/window_internal.h"
#include "platform/boxes.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace ovPlatform::detail {
namespace {

std::atomic<int> signals{0};  // received since InstallQuitSignals
bool reported = false;
bool installed = false;
struct sigaction previousInt, previousTerm;

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free counter");

extern "C" void OnQuitSignal(int sig)
{
    // The first signal asks; a second one means the program did not end
    // when asked: the default action ends it.
    if (signals.fetch_add(1) >= 1) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
}

}  // namespace

void InstallQuitSignals()
{
    if (installed) return;
    signals = 0;
    reported = false;
    struct sigaction action{};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
    installed = true;
}

void RemoveQuitSignals()
{
    if (!installed) return;
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
    installed = false;
}

bool QuitSignalled() { return signals.load() > 0; }

void QuitSignalPoll()
{
    if (reported || !QuitSignalled()) return;
    reported = true;
    ReportCloseRequest();
}

int ClosedBoxAnswer(unsigned style) { return (style & 0x0F) == MB_YESNO ? IDNO : IDOK; }

bool WaitUntilDoneOrQuit(const std::function<bool()>& done)
{
    for (;;) {
        if (done()) return true;
        if (QuitSignalled()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace ovPlatform::detail
