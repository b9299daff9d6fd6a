// platform/headless/headless_backend.cpp - the headless backend: a virtual
// clock, a virtual screen and cursor, scripted input, recorded boxes.
//
// LIMITATIONS: one program window is modelled in detail (the main window);
// modal boxes do not run a message loop of their own, but a box hook may act
// while the box is "open".
// DEPENDENCIES: none beyond the platform core.

#include "platform/headless/headless.h"

#include "platform/backend.h"
#include "platform/boxes.h"
#include "platform/core/devices_internal.h"
#include "platform/core/process_internal.h"
#include "platform/core/quit_signal.h"
#include "platform/core/window_internal.h"
#include "platform/sysinfo.h"
#include "platform/window.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <unistd.h>

namespace ovPlatform::headless {
namespace {

// Holds the window that a simulated other instance shows. RaiseRemoteWindow matches both the class
// name and the title exactly.
struct RemoteInstance {
    std::string className;
    std::string title;
};

// Holds every piece of mutable backend state in one place. Create replaces it with a default-built
// value, so each start begins with the same clock, screen, metrics and hooks, and with empty
// records, answers and locks.
struct HeadlessState {
    // The virtual clock in milliseconds. It moves only through Delay, SetTime, Advance,
    // vertical-blank waits, system sounds and the spin rule in GetTicks.
    std::uint32_t clock = 0;
    // The clock value that GetTicks last returned. A reading that finds the clock still equal to
    // it counts towards the spin rule.
    std::uint32_t lastRead = 0;
    unsigned sameReads = 0;
    std::int64_t calendar = 1700000000;
    int localOffset = 0;
    int screenWidth = 1024;
    int screenHeight = 768;
    std::map<int, int> metrics;
    int cursorX = 0;
    int cursorY = 0;
    bool cursorVisible = true;
    bool confined = false;
    RECT confinement{};
    bool imeEnabled = true;
    std::function<void(unsigned)> frameHook;
    unsigned frameCount = 0;
    // The frame number for which the frame hook last ran. If the hook queues messages, QueueEmpty
    // returns early, and the next empty queue must count that frame without calling the hook
    // again.
    unsigned hookCalledFor = 0;
    // The number of WaitEvents calls allowed before WM_QUIT is posted. The count restarts whenever
    // QueueEmpty runs while the application is active.
    unsigned idleLimit = 1000;
    unsigned idleWaits = 0;
    // Answers for message boxes, used first in, first out, one per box that is not held open.
    std::deque<int> answers;
    std::function<void(const BoxRecord&)> boxHook;
    bool holdBoxes = false;
    std::function<void(const TextRecord&)> textHook;
    std::vector<BoxRecord> boxes;
    unsigned beeps = 0;
    UINT lastBeep = 0;
    std::string instanceName;
    std::set<std::string> locks;  // names held in this Start, prefixed
    std::map<std::string, RemoteInstance> others;  // lock name -> its window
    unsigned otherRaises = 0;
    int raiseCount = 0;
    std::string executablePath;
    std::string systemDirectory = "/tmp";
    DWORD sectorsPerCluster = 8;
    DWORD bytesPerSector = 512;
    DWORD freeClusters = 262144;
    DWORD totalClusters = 1048576;
    bool diskAvailable = true;
    std::string lastDiskFolder;
    MEMORYSTATUS memory{32, 50, 268435456u, 134217728u, 536870912u, 402653184u, 2147352576u, 2000000000u};
    OSVERSIONINFOA version{148, 5, 1, 2600, VER_PLATFORM_WIN32_NT, {}};
};

// The single state instance. Every slot and control function in this file reads and writes it
// directly.
HeadlessState H;
// Numbers each Create, so that two starts in the same process get different instance names and so
// different lock keys.
std::atomic<unsigned> startCounter{0};

// readlink does not add a terminator, so one byte of the buffer is kept for it. A path of 4095
// bytes or more comes back cut off at that length. A failed read gives a fixed fallback path.
std::string OwnExecutablePath()
{
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0) return "/tmp/headless-program";
    buffer[n] = '\0';
    return buffer;
}

// * * * Slots * * *

// A program that spins on the clock (a busy wait) would never see it move;
// after kSpinReads readings in a row without anything else moving it, the
// clock advances by one millisecond, so busy waits end after a known number
// of readings and everything else sees a still clock.
constexpr unsigned kSpinReads = 64;

// Example: the clock is 100 and was already read as 100. The next 63 readings return 100. The 64th
// reading moves the clock to 101 and returns it, and counting starts again at 101. Anything else
// that moves the clock makes it differ from lastRead, and that resets the count.
std::uint32_t GetTicks(Backend&)
{
    if (H.clock == H.lastRead) {
        if (++H.sameReads >= kSpinReads) {
            H.sameReads = 0;
            ++H.clock;
        }
    } else {
        H.sameReads = 0;
    }
    H.lastRead = H.clock;
    return H.clock;
}
// Delay does not reset sameReads itself. Unless ms is 0, the next reading sees the clock differ
// from lastRead, and that resets it.
void Delay(Backend&, std::uint32_t ms) { H.clock += ms; }
std::int64_t GetCalendarTimeSlot(Backend&) { return H.calendar; }

void ShowNativeWindow(Backend&, PlatformWindow&, bool) {}
void RaiseNativeWindow(Backend&, PlatformWindow&) { ++H.raiseCount; }

// Counts one frame each time the message queue runs dry while the application is active. While it
// is inactive no frame is counted and idleWaits keeps growing, so an inactive program that only
// waits still ends at the idle limit.
void QueueEmpty(Backend&)
{
    H.sameReads = 0;  // a message loop is not a busy wait
    if (!detail::IsApplicationActive()) return;
    H.idleWaits = 0;
    // The frame hook sees the number of the frame about to begin. For example, it gets 1 before
    // FrameCount first reads 1.
    unsigned next = H.frameCount + 1;
    if (H.frameHook && H.hookCalledFor != next) {
        H.hookCalledFor = next;
        H.frameHook(next);
        // If the hook queued messages they are delivered first; the frame
        // begins once the queue is empty again.
        MSG m;
        if (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) return;
    }
    H.frameCount = next;
}

void WaitEvents(Backend&)
{
    // Nothing can arrive from outside: give a frame hook the chance to act as
    // the user would, and end a program that would otherwise wait for ever.
    if (++H.idleWaits >= H.idleLimit) {
        // The counter is reset after posting, so a program that ignores WM_QUIT gets another one
        // after idleLimit more waits.
        std::fprintf(stderr, "headless: the program waited for input that can never come; posting WM_QUIT\n");
        H.idleWaits = 0;
        PostQuitMessage(125);
    }
}

// The screen size comes from its own fields so that SetScreenSize controls it. Other indices come
// from the map, and an index never set reads as 0.
int GetSystemMetric(Backend&, int index)
{
    if (index == SM_CXSCREEN) return H.screenWidth;
    if (index == SM_CYSCREEN) return H.screenHeight;
    auto it = H.metrics.find(index);
    return it == H.metrics.end() ? 0 : it->second;
}

// Always succeeds. Both pointers must be valid.
bool GetCursorPosSlot(Backend&, int* x, int* y)
{
    *x = H.cursorX;
    *y = H.cursorY;
    return true;
}

// Right and bottom are exclusive. Example: confinement {0,0,640,480} and cursor (700,-5) give
// (639,0). With an empty rectangle the right/bottom test runs last, so it wins.
void ClampToConfinement()
{
    if (!H.confined) return;
    if (H.cursorX < H.confinement.left) H.cursorX = H.confinement.left;
    if (H.cursorY < H.confinement.top) H.cursorY = H.confinement.top;
    if (H.cursorX >= H.confinement.right) H.cursorX = H.confinement.right - 1;
    if (H.cursorY >= H.confinement.bottom) H.cursorY = H.confinement.bottom - 1;
}

bool SetCursorPosSlot(Backend&, int x, int y)
{
    H.cursorX = x;
    H.cursorY = y;
    ClampToConfinement();
    return true;
}

void SetCursorVisible(Backend&, bool visible) { H.cursorVisible = visible; }

// A null rectangle lifts the confinement and leaves the cursor where it is. A rectangle pulls the
// cursor inside at once.
bool ClipCursorSlot(Backend&, const RECT* rect)
{
    if (!rect) {
        H.confined = false;
        return true;
    }
    H.confined = true;
    H.confinement = *rect;
    ClampToConfinement();
    return true;
}

bool EnableIME(Backend&, bool enable)
{
    H.imeEnabled = enable;
    return true;
}

// The record is stored before the box hook runs, so the hook can also find it through Boxes.
// Without queued answers the default depends only on the button bits. For example,
// MB_YESNO|MB_ICONQUESTION has MB_YESNO in its low nibble and answers IDYES, while MB_OKCANCEL
// answers IDOK.
int MessageBoxSlot(Backend&, PlatformWindow*, const char* text, const char* caption, UINT style)
{
    int answer;
    if (H.holdBoxes) {
        // Open until a quit signal closes it, as the window manager would.
        answer = detail::ClosedBoxAnswer(style);
        H.boxes.push_back(BoxRecord{caption, text, style, answer});
        if (H.boxHook) H.boxHook(H.boxes.back());
        // The predicate is never true, so only a quit signal ends the wait. The answer was fixed
        // before the wait began.
        detail::WaitUntilDoneOrQuit([] { return false; });
        return answer;
    }
    // Queued answers are not used while boxes are held open. They stay queued for later boxes.
    if (!H.answers.empty()) {
        answer = H.answers.front();
        H.answers.pop_front();
    } else {
        answer = (style & 0x0F) == MB_YESNO ? IDYES : IDOK;
    }
    H.boxes.push_back(BoxRecord{caption, text, style, answer});
    if (H.boxHook) H.boxHook(H.boxes.back());
    return answer;
}

// count gives the byte length, so the text needs no terminator. With no hook set, nothing is
// recorded.
void TextDrawn(Backend&, int x, int y, const char* text, int count)
{
    if (H.textHook) H.textHook(TextRecord{x, y, std::string(text, static_cast<std::size_t>(count))});
}

void Beep(Backend&, UINT type)
{
    ++H.beeps;
    H.lastBeep = type;
}

// Returns 0 and a token when the lock is taken, and 1 with a null token otherwise. A simulated
// other instance blocks by the bare name. This start's own locks use the prefixed key, so "main"
// in instance "headless-42-0" becomes "headless-42-0/main", and a second acquire of it fails.
int AcquireNamedLock(Backend&, const char* name, void** token)
{
    *token = nullptr;
    if (H.others.count(name)) return 1;
    std::string key = H.instanceName + "/" + name;
    if (H.locks.count(key)) return 1;
    H.locks.insert(key);
    // The token is the set's own copy of the key; it lives until release.
    *token = const_cast<std::string*>(&*H.locks.find(key));
    return 0;
}

// The null token from a failed acquire is ignored. After the erase, the token points at nothing
// and must not be used again.
void ReleaseNamedLock(Backend&, void* token)
{
    if (!token) return;
    H.locks.erase(*static_cast<std::string*>(token));
}

// The lock name of the other instance plays no part in the match. probeOnly reports whether such a
// window exists without counting a raise.
bool RaiseRemoteWindow(Backend&, const char* className, const char* title, bool probeOnly)
{
    for (auto& [lock, other] : H.others) {
        if (other.className == className && other.title == title) {
            if (!probeOnly) ++H.otherRaises;
            return true;
        }
    }
    return false;
}

// Copies at most size-1 bytes and always terminates when size is non-zero. It returns false when
// the path was cut short. Example: "/tmp" into 4 bytes gives "/tm" and false, and into 5 bytes
// gives "/tmp" and true.
bool CopyPath(const std::string& path, char* buffer, std::size_t size)
{
    if (size == 0) return false;
    std::size_t n = path.size() < size - 1 ? path.size() : size - 1;
    std::memcpy(buffer, path.data(), n);
    buffer[n] = '\0';
    return n == path.size();
}

bool GetExecutablePath(Backend&, char* buffer, std::size_t size) { return CopyPath(H.executablePath, buffer, size); }
bool GetSystemDirectorySlot(Backend&, char* buffer, std::size_t size) { return CopyPath(H.systemDirectory, buffer, size); }

long GetLocalTimeOffsetSlot(Backend&, std::int64_t) { return H.localOffset; }

// The folder is recorded even when the disk is unavailable. On that failure the output values are
// left untouched.
bool GetDiskSpaceSlot(Backend&, const char* folder, DWORD* sectorsPerCluster, DWORD* bytesPerSector,
                      DWORD* freeClusters, DWORD* totalClusters)
{
    H.lastDiskFolder = folder ? folder : "";
    if (!H.diskAvailable) return false;
    *sectorsPerCluster = H.sectorsPerCluster;
    *bytesPerSector = H.bytesPerSector;
    *freeClusters = H.freeClusters;
    *totalClusters = H.totalClusters;
    return true;
}

void GetMemoryStatusSlot(Backend&, MEMORYSTATUS* status) { *status = H.memory; }

void GetVersionRecordSlot(Backend&, OSVERSIONINFOA* info) { *info = H.version; }

// Drops the test hooks at quit, so no callback runs against a program that is shutting down. This
// also releases anything the hooks hold.
void QuitSlot(Backend&)
{
    H.frameHook = nullptr;
    H.boxHook = nullptr;
    H.textHook = nullptr;
}

// Resets the state, sets the nonzero border, edge, frame and caption metrics, names the instance
// and fills the backend's slots. It returns true in every case.
bool Create(Backend& b)
{
    H = HeadlessState{};
    H.metrics[SM_CXBORDER] = 1;
    H.metrics[SM_CYBORDER] = 1;
    H.metrics[SM_CXEDGE] = 2;
    H.metrics[SM_CYEDGE] = 2;
    H.metrics[SM_CXDLGFRAME] = 3;
    H.metrics[SM_CYDLGFRAME] = 3;
    H.metrics[SM_CYCAPTION] = 23;
    H.executablePath = OwnExecutablePath();
    char name[64];
    std::snprintf(name, sizeof(name), "headless-%ld-%u", static_cast<long>(getpid()), startCounter.fetch_add(1));
    H.instanceName = name;

    b.Quit = QuitSlot;
    b.GetTicks = GetTicks;
    b.Delay = Delay;
    b.GetCalendarTime = GetCalendarTimeSlot;
    b.ShowNativeWindow = ShowNativeWindow;
    b.RaiseNativeWindow = RaiseNativeWindow;
    b.QueueEmpty = QueueEmpty;
    b.WaitEvents = WaitEvents;
    b.GetSystemMetric = GetSystemMetric;
    b.GetCursorPos = GetCursorPosSlot;
    b.SetCursorPos = SetCursorPosSlot;
    b.SetCursorVisible = SetCursorVisible;
    b.ClipCursor = ClipCursorSlot;
    b.EnableIME = EnableIME;
    b.MessageBox = MessageBoxSlot;
    b.Beep = Beep;
    b.TextDrawn = TextDrawn;
    b.AcquireNamedLock = AcquireNamedLock;
    b.ReleaseNamedLock = ReleaseNamedLock;
    b.RaiseRemoteWindow = RaiseRemoteWindow;
    b.GetExecutablePath = GetExecutablePath;
    b.GetSystemDirectory = GetSystemDirectorySlot;
    b.GetLocalTimeOffset = GetLocalTimeOffsetSlot;
    b.GetDiskSpace = GetDiskSpaceSlot;
    b.GetMemoryStatus = GetMemoryStatusSlot;
    b.GetVersionRecord = GetVersionRecordSlot;
    // This must come after the state reset. It also resets the display state and installs the
    // audio and media devices.
    InstallHeadlessDevices(b);
    return true;
}

}  // namespace

// * * * Control interface * * *

void SetTime(std::uint32_t ms)
{
    // Resets the spin count, so a busy wait after a jump needs a full kSpinReads readings again.
    H.clock = ms;
    H.sameReads = 0;
}
void Advance(std::uint32_t ms)
{
    H.clock += ms;
    H.sameReads = 0;
}
// Reads the clock without counting towards the spin rule, unlike GetTicks.
std::uint32_t Now() { return H.clock; }
void SetCalendarTime(std::int64_t seconds) { H.calendar = seconds; }
std::int64_t GetCalendarTime() { return H.calendar; }
void SetLocalTimeOffset(int seconds) { H.localOffset = seconds; }
int GetLocalTimeOffset() { return H.localOffset; }

void SetScreenSize(int width, int height)
{
    H.screenWidth = width;
    H.screenHeight = height;
}
void SetSystemMetric(int index, int value) { H.metrics[index] = value; }
// Moves the cursor directly, with no clamping and no move report, unlike MoveMouse.
void SetCursorPosition(int x, int y)
{
    H.cursorX = x;
    H.cursorY = y;
}
POINT CursorPosition() { return POINT{H.cursorX, H.cursorY}; }
bool IsCursorVisible() { return H.cursorVisible; }
int CursorDisplayCount() { return detail::CursorDisplayCount(); }
// rect may be null. It is filled only while a confinement is active.
bool IsCursorConfined(RECT* rect)
{
    if (rect && H.confined) *rect = H.confinement;
    return H.confined;
}
bool IsImeEnabled() { return H.imeEnabled; }

// Without a main window, only exists is false and every other field, raiseCount included, keeps
// its default.
WindowInfo MainWindowInfo()
{
    WindowInfo info{};
    PlatformWindow* w = detail::MainWindow();
    if (!w) return info;
    info.exists = true;
    info.title = w->title;
    info.className = detail::WindowClassName(*w);
    info.outerX = w->outerX;
    info.outerY = w->outerY;
    info.outerWidth = w->outerWidth;
    info.outerHeight = w->outerHeight;
    info.clientX = w->clientX;
    info.clientY = w->clientY;
    info.clientWidth = w->clientWidth;
    info.clientHeight = w->clientHeight;
    info.visible = w->visible;
    info.topmost = w->topmost;
    info.minimized = w->minimized;
    info.raiseCount = H.raiseCount;
    return info;
}

void KeyDown(int vk) { detail::ReportKey(vk, true); }
void KeyUp(int vk) { detail::ReportKey(vk, false); }
// Sends the press and the release with no virtual time between them.
void PressKey(int vk)
{
    KeyDown(vk);
    KeyUp(vk);
}

namespace {
// Puts the pointer at (x, y) of the client area; a desktop reports the move
// before a button message at a new place.
void PointerTo(int x, int y)
{
    PlatformWindow* w = detail::MainWindow();
    if (!w) return;
    int sx = w->clientX + x, sy = w->clientY + y;
    // No move is reported when the pointer is already there, as on a desktop where a repeated
    // click at one place brings no move message.
    if (sx == H.cursorX && sy == H.cursorY) return;
    H.cursorX = sx;
    H.cursorY = sy;
    ClampToConfinement();
    // The move reports the clamped position. The button messages that follow still carry the
    // requested x and y.
    detail::ReportMouseMove(H.cursorX - w->clientX, H.cursorY - w->clientY);
}
}  // namespace

// Unlike PointerTo, this always reports a move, even when the cursor does not change place.
void MoveMouse(int x, int y)
{
    PlatformWindow* w = detail::MainWindow();
    if (!w) return;
    H.cursorX = w->clientX + x;
    H.cursorY = w->clientY + y;
    ClampToConfinement();
    detail::ReportMouseMove(H.cursorX - w->clientX, H.cursorY - w->clientY);
}
void ButtonDown(int button, int x, int y)
{
    PointerTo(x, y);
    detail::ReportButton(button, true, 1, x, y);
}
void ButtonUp(int button, int x, int y)
{
    PointerTo(x, y);
    detail::ReportButton(button, false, 1, x, y);
}
void Click(int button, int x, int y)
{
    ButtonDown(button, x, y);
    ButtonUp(button, x, y);
}
// A double click is the first click, then a press and release with a count of 2, matching a
// desktop's message order. The PointerTo between them reports nothing unless clamping moved the
// cursor away from the requested point.
void DoubleClick(int button, int x, int y)
{
    Click(button, x, y);
    PointerTo(x, y);
    detail::ReportButton(button, true, 2, x, y);
    detail::ReportButton(button, false, 2, x, y);
}
void MoveWindow(int clientX, int clientY) { detail::ReportWindowMoved(clientX, clientY); }
void Activate(bool active) { detail::ReportActivation(active); }
void HoldBoxesOpen(bool hold) { H.holdBoxes = hold; }
void CloseBox() { detail::ReportCloseRequest(); }

void SetFrameHook(std::function<void(unsigned)> hook) { H.frameHook = std::move(hook); }
unsigned FrameCount() { return H.frameCount; }
// A limit of 0 becomes 1, so the first idle wait posts WM_QUIT.
void SetIdleLimit(unsigned waits) { H.idleLimit = waits ? waits : 1; }

void QueueBoxAnswer(int answer) { H.answers.push_back(answer); }
void SetBoxHook(std::function<void(const BoxRecord&)> hook) { H.boxHook = std::move(hook); }
const std::vector<BoxRecord>& Boxes() { return H.boxes; }
void ClearBoxes() { H.boxes.clear(); }
unsigned BeepCount() { return H.beeps; }
UINT LastBeepType() { return H.lastBeep; }

void SetTextHook(std::function<void(const TextRecord&)> hook) { H.textHook = std::move(hook); }

// Registering the same lock name again replaces the earlier window.
void SimulateOtherInstance(const char* lockName, const char* className, const char* title)
{
    H.others[lockName] = RemoteInstance{className, title};
}
unsigned OtherInstanceRaiseCount() { return H.otherRaises; }
std::string InstanceName() { return H.instanceName; }

void SetExecutablePath(const std::string& path) { H.executablePath = path; }
void SetSystemDirectory(const std::string& path) { H.systemDirectory = path; }

void SetDiskSpace(DWORD sectorsPerCluster, DWORD bytesPerSector, DWORD freeClusters, DWORD totalClusters,
                  bool available)
{
    H.sectorsPerCluster = sectorsPerCluster;
    H.bytesPerSector = bytesPerSector;
    H.freeClusters = freeClusters;
    H.totalClusters = totalClusters;
    H.diskAvailable = available;
}
std::string LastDiskSpaceFolder() { return H.lastDiskFolder; }
void SetMemoryStatus(const MEMORYSTATUS& status) { H.memory = status; }
// snprintf cuts the service-pack text to the field's size and always terminates it. A null text
// becomes empty.
void SetVersionRecord(DWORD platformId, DWORD major, DWORD minor, DWORD build, const char* servicePack)
{
    H.version = OSVERSIONINFOA{148, major, minor, build, platformId, {}};
    std::snprintf(H.version.szCSDVersion, sizeof(H.version.szCSDVersion), "%s", servicePack ? servicePack : "");
}

}  // namespace ovPlatform::headless

namespace ovPlatform {
// Registers this backend by name. Creating it runs headless::Create.
const Bootstrap headlessBootstrap = {"headless", "no display, no devices; deterministic, for tests",
                                     headless::Create};
}
