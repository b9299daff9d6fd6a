// tests/support/x11_window.cpp - Xlib helpers for the window tests.
//
// DEPENDENCIES: Xlib. Key presses are sent as synthetic key events to the
// focused window, which SDL's X11 backend accepts like real ones.

#include "tests/support/x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The environment of this process, DISPLAY included, is handed to every program that Spawn starts.
extern char** environ;

namespace ovtest::x11 {
namespace {

// This is the one connection that every function below passes to Xlib without checking it, so Open
// must have succeeded before any of them is called.
Display* display = nullptr;

// Windows come and go while a test looks at them: a request about a window
// that has just gone is not an error for the test.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

std::string TitleOf(::Window w)
{
    Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string title;
    // This asks for up to 1024 32-bit units (4096 bytes) of _NET_WM_NAME, and only as UTF8_STRING;
    // when that yields no data, the title comes from WM_NAME below.
    if (XGetWindowProperty(display, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        // For this 8-bit property, count is the number of bytes, so the title is copied by length.
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        return title;
    }
    char* name = nullptr;
    // XFetchName returns nonzero on success; an unnamed window leaves the title empty, and an
    // empty title never matches a non-empty search.
    if (XFetchName(display, w, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

void Collect(::Window w, const std::string& title, std::vector<Window>& out, int depth)
{
    // The root is depth 0, so windows up to four levels below it are examined; a client window
    // inside window-manager frames is still reached.
    if (depth > 3) return;
    ::Window root, parent, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(display, w, &root, &parent, &children, &n)) return;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a;
        // Only viewable windows (mapped, with mapped ancestors) whose title matches exactly are
        // kept, with the size the server reports.
        if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable &&
            TitleOf(children[i]) == title) {
            out.push_back(Window{children[i], a.width, a.height});
        }
        // Every child is searched, matched or not, so a matching window nested inside another
        // matching one is found too.
        Collect(children[i], title, out, depth + 1);
    }
    if (children) XFree(children);
}

}  // namespace

bool Open()
{
    // A connection that is already open is reused, so calling Open twice opens nothing new.
    if (!display) display = XOpenDisplay(nullptr);
    // The handler is process-wide: a request about a window that vanished after XQueryTree returns
    // an error code instead of ending the test.
    if (display) XSetErrorHandler(IgnoreErrors);
    return display != nullptr;
}

void Close()
{
    if (display) XCloseDisplay(display);
    // Cleared so that a later Open connects again.
    display = nullptr;
}

std::vector<Window> FindByTitle(const std::string& title)
{
    std::vector<Window> out;
    // XSync waits until the server has handled every earlier request on this connection, such as a
    // resize, before the tree is read.
    XSync(display, False);
    Collect(DefaultRootWindow(display), title, out, 0);
    return out;
}

bool WaitForWindow(const std::string& title, int timeoutMs, Window* found)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        auto windows = FindByTitle(title);
        // Only exactly one match counts; none or several keeps polling every 50 ms, so a 1000 ms
        // timeout makes about 20 attempts.
        if (windows.size() == 1) {
            *found = windows[0];
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::vector<unsigned> Capture(const Window& w)
{
    std::vector<unsigned> pixels;
    XImage* image = XGetImage(display, w.id, 0, 0, static_cast<unsigned>(w.width), static_cast<unsigned>(w.height),
                              AllPlanes, ZPixmap);
    // A window that has gone or cannot be read gives an empty vector, not a partial one.
    if (!image) return pixels;
    pixels.reserve(static_cast<std::size_t>(w.width) * static_cast<std::size_t>(w.height));
    for (int y = 0; y < w.height; ++y) {
        // Rows are outer, so pixel (x, y) lands at index y*width+x; the mask keeps the low 24
        // bits, dropping any alpha or padding byte.
        for (int x = 0; x < w.width; ++x) pixels.push_back(static_cast<unsigned>(XGetPixel(image, x, y)) & 0xFFFFFF);
    }
    XDestroyImage(image);
    return pixels;
}

void PressKey(const Window& w, const char* keysymName)
{
    KeySym sym = XStringToKeysym(keysymName);
    XKeyEvent e{};
    e.display = display;
    e.window = w.id;
    e.root = DefaultRootWindow(display);
    e.subwindow = None;
    e.time = CurrentTime;
    e.same_screen = True;
    // The keycode comes from the server's current keyboard mapping; an unknown keysym name gives
    // NoSymbol and keycode 0.
    e.keycode = XKeysymToKeycode(display, sym);
    e.type = KeyPress;
    // With propagate True, the event reaches an ancestor that selects key events when w itself
    // does not; the same struct is sent again as the release by changing only its type.
    XSendEvent(display, w.id, True, KeyPressMask, reinterpret_cast<XEvent*>(&e));
    e.type = KeyRelease;
    XSendEvent(display, w.id, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&e));
    // Flushing sends both events at once; nothing waits for the program to handle them.
    XFlush(display);
}

void Resize(const Window& w, int width, int height)
{
    // Moved to the top-left corner too, so the whole window stays on the screen (and can be read).
    XMoveResizeWindow(display, w.id, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(display);
}

void RequestClose(const Window& w)
{
    XEvent e{};
    // This is the WM_PROTOCOLS client message with WM_DELETE_WINDOW in l[0] and a time in l[1],
    // the form a window manager's close button produces.
    e.xclient.type = ClientMessage;
    e.xclient.window = w.id;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // An empty mask without propagation delivers the message to the client that created the
    // window.
    XSendEvent(display, w.id, False, NoEventMask, &e);
    XFlush(display);
}

pid_t Spawn(const std::string& path, const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    // argv[0] is the path itself, and the vector ends with the null pointer posix_spawn needs.
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so path must name the file; failure gives -1, never a pid.
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

int WaitExit(pid_t pid, int timeoutMs)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        // WNOHANG returns 0 while the child still runs; a death by signal becomes 128 plus the
        // signal number, so SIGKILL (9) gives 137.
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // On timeout the child is killed and then reaped with a blocking wait, so no zombie is left
    // behind.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

double CpuSeconds(pid_t pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(f, line);
    // The command name in parentheses may itself contain spaces or ')', so the last ')' marks its
    // end; an unreadable file gives an empty line and -1.
    auto close = line.rfind(')');
    if (close == std::string::npos) return -1;
    // Skipping ") " makes the first token field 3 (the state), which is why the loop below starts
    // counting at 3.
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    unsigned long utime = 0, stime = 0;
    // Fields 14 and 15 are the user and system times in clock ticks; reading stops after field 15.
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoul(field);
        if (i == 15) stime = std::stoul(field);
    }
    // For example, 250 ticks at 100 ticks per second gives 2.5 seconds.
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace ovtest::x11
