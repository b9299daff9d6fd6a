// platform/core/backend.cpp - choosing, starting and stopping a backend, and
// the Default* slots that make every backend slot safe to call.

#include "platform/backend.h"

#include "platform/boxes.h"
#include "platform/core/mci_internal.h"
#include "platform/core/process_internal.h"
#include "platform/core/quit_signal.h"
#include "platform/core/sysinfo_internal.h"
#include "platform/core/window_internal.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ovPlatform {
namespace {

// Selects a backend by name from a null-terminated table, builds it into the one current Backend
// record, and tears it down again. Start clears the core and process state, installs the quit
// signals, then calls the entry's create. If create fails, Start removes the signals, blanks the
// record and reports a reason. If it succeeds, FillDefaults puts a no-op or a system query in
// every empty slot, so the core can call any slot unchecked. The started flag gates
// CurrentBackend, which aborts when called outside Start and Stop. Stop releases named locks,
// shuts the sequencer down and destroys windows before calling the backend's Quit.
const Bootstrap* const bootstrap[] = {&sdlBootstrap, &headlessBootstrap, nullptr};

// Reset to all-null slots before each create and after a failure or Stop, so stale pointers from
// an earlier backend never remain.
Backend current{};
bool started = false;

// * * * Defaults for empty slots: do nothing, report "not available" * * *

void DefaultQuit(Backend&) {}
std::uint32_t DefaultGetTicks(Backend&) { return 0; }
void DefaultDelay(Backend&, std::uint32_t) {}
std::int64_t DefaultGetCalendarTime(Backend&) { return 0; }
// Reports success without making a native window, so window creation still goes ahead on a backend
// that has no display.
bool DefaultCreateNativeWindow(Backend&, PlatformWindow&) { return true; }
void DefaultWindowOp(Backend&, PlatformWindow&) {}
void DefaultShowNativeWindow(Backend&, PlatformWindow&, bool) {}
void DefaultPumpEvents(Backend&) {}
void DefaultWaitEvents(Backend&) {}
void DefaultQueueEmpty(Backend&) {}
int DefaultGetSystemMetric(Backend&, int) { return 0; }
// Puts the pointer at the screen origin and reports success, so callers always read defined
// coordinates.
bool DefaultGetCursorPos(Backend&, int* x, int* y)
{
    *x = *y = 0;
    return true;
}
bool DefaultSetCursorPos(Backend&, int, int) { return false; }
void DefaultSetCursorVisible(Backend&, bool) {}
bool DefaultClipCursor(Backend&, const RECT*) { return true; }
bool DefaultEnableIME(Backend&, bool) { return true; }
int DefaultMessageBox(Backend&, PlatformWindow*, const char*, const char*, UINT) { return 0; }
void DefaultBeep(Backend&, UINT) {}
void DefaultTextDrawn(Backend&, int, int, const char*, int) {}
int DefaultAcquireNamedLock(Backend&, const char*, void** token)
{
    *token = nullptr;
    return 0;
}
void DefaultReleaseNamedLock(Backend&, void*) {}
void DefaultPublishWindow(Backend&, PlatformWindow&) {}
bool DefaultRaiseRemoteWindow(Backend&, const char*, const char*, bool) { return false; }
// Empties the buffer when it has room, so a caller that ignores the false result still reads a
// terminated empty string; a size of 0 writes nothing.
bool DefaultGetPath(Backend&, char* buffer, std::size_t size)
{
    if (size) buffer[0] = '\0';
    return false;
}

// Runs only after create, so each slot the backend filled keeps its own function and only null
// slots change.
void FillDefaults(Backend& b)
{
    if (!b.Quit) b.Quit = DefaultQuit;
    if (!b.GetTicks) b.GetTicks = DefaultGetTicks;
    if (!b.Delay) b.Delay = DefaultDelay;
    if (!b.GetCalendarTime) b.GetCalendarTime = DefaultGetCalendarTime;
    if (!b.CreateNativeWindow) b.CreateNativeWindow = DefaultCreateNativeWindow;
    if (!b.DestroyNativeWindow) b.DestroyNativeWindow = DefaultWindowOp;
    if (!b.ShowNativeWindow) b.ShowNativeWindow = DefaultShowNativeWindow;
    // Reuses the show no-op, because both slots take a window and a bool.
    if (!b.SetNativeWindowTopmost) b.SetNativeWindowTopmost = DefaultShowNativeWindow;
    if (!b.MinimizeNativeWindow) b.MinimizeNativeWindow = DefaultWindowOp;
    if (!b.RaiseNativeWindow) b.RaiseNativeWindow = DefaultWindowOp;
    if (!b.PumpEvents) b.PumpEvents = DefaultPumpEvents;
    if (!b.WaitEvents) b.WaitEvents = DefaultWaitEvents;
    if (!b.QueueEmpty) b.QueueEmpty = DefaultQueueEmpty;
    if (!b.GetSystemMetric) b.GetSystemMetric = DefaultGetSystemMetric;
    if (!b.GetCursorPos) b.GetCursorPos = DefaultGetCursorPos;
    if (!b.SetCursorPos) b.SetCursorPos = DefaultSetCursorPos;
    if (!b.SetCursorVisible) b.SetCursorVisible = DefaultSetCursorVisible;
    if (!b.ClipCursor) b.ClipCursor = DefaultClipCursor;
    if (!b.EnableIME) b.EnableIME = DefaultEnableIME;
    if (!b.MessageBox) b.MessageBox = DefaultMessageBox;
    if (!b.Beep) b.Beep = DefaultBeep;
    if (!b.TextDrawn) b.TextDrawn = DefaultTextDrawn;
    if (!b.AcquireNamedLock) b.AcquireNamedLock = DefaultAcquireNamedLock;
    if (!b.ReleaseNamedLock) b.ReleaseNamedLock = DefaultReleaseNamedLock;
    if (!b.PublishWindow) b.PublishWindow = DefaultPublishWindow;
    if (!b.RaiseRemoteWindow) b.RaiseRemoteWindow = DefaultRaiseRemoteWindow;
    if (!b.GetExecutablePath) b.GetExecutablePath = DefaultGetPath;
    if (!b.GetSystemDirectory) b.GetSystemDirectory = DefaultGetPath;
    // The system queries default to asking the real system (a backend that
    // must not, such as the headless one, fills its own).
    if (!b.GetLocalTimeOffset) b.GetLocalTimeOffset = detail::SystemLocalTimeOffset;
    if (!b.GetDiskSpace) b.GetDiskSpace = detail::SystemDiskSpace;
    if (!b.GetMemoryStatus) b.GetMemoryStatus = detail::SystemMemoryStatus;
    if (!b.GetVersionRecord) b.GetVersionRecord = detail::SystemVersionRecord;
}

}  // namespace

Backend& CurrentBackend()
{
    if (!started) {
        std::fprintf(stderr, "ovPlatform: a platform service was called before ovPlatform::Start\n");
        std::abort();
    }
    return current;
}

bool Start(const char* backendName, const char** reason)
{
    static const char* kNoBackend = "unknown platform backend";
    static const char* kUnavailable = "the platform backend is not available here";
    // Any running backend is stopped first, even when the new name turns out to be unknown, so a
    // failed Start leaves nothing started.
    if (started) Stop();
    for (const Bootstrap* const* entry = bootstrap; *entry; ++entry) {
        if (std::strcmp((*entry)->name, backendName) != 0) continue;
        current = Backend{};
        current.name = (*entry)->name;
        detail::ResetCoreState();
        detail::ResetProcessState();
        detail::SetStartFailureReason(nullptr);
        // Before the backend starts, so its libraries find the signals taken.
        detail::InstallQuitSignals();
        // The reason that create stored through SetStartFailureReason takes precedence over the
        // generic text; reason itself may be null.
        if (!(*entry)->create(current)) {
            detail::RemoveQuitSignals();
            if (reason) *reason = detail::StartFailureReason() ? detail::StartFailureReason() : kUnavailable;
            current = Backend{};
            return false;
        }
        FillDefaults(current);
        started = true;
        return true;
    }
    if (reason) *reason = kNoBackend;
    return false;
}

void Stop()
{
    if (!started) return;
    detail::ReleaseAllNamedLocks();
    detail::SequencerShutdown();
    // Destroys whatever MainWindow returns until it returns null, at most 64 times, so the loop
    // ends even if a window is never removed.
    for (int i = 0; i < 64; ++i) {
        PlatformWindow* w = detail::MainWindow();
        if (!w) break;
        DestroyWindow(w);
    }
    // Runs after the windows and the sequencer are gone but before the record is blanked, so Quit
    // still finds its own slots and driverData.
    current.Quit(current);
    detail::RemoveQuitSignals();
    current = Backend{};
    started = false;
}

bool IsStarted() { return started; }

}  // namespace ovPlatform
