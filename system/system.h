// system/system.h - ovSystem: the shell's state, wait slots, frame timing,
// random numbers, message boxes, paths, one-integer files, system queries.
//
// All state is engine-wide plain data; applications read it directly (the
// scene number, the frame delta, the blink flag). Texts are Shift-JIS.
// Operations that fail show an error box and return 0.
#pragma once

#include "platform/types.h"
#include "system/config.h"

#include <cstdint>
#include <string>

namespace ovSystem {

// * * * Shell state (the entry point, the frame loop and the quit sequence) * * *

extern HWND WindowHandle;        // the one window; owner of every box
extern HINSTANCE InstanceHandle; // stored after the window is shown
extern HANDLE MutexHandle;       // the single-instance mutex, owned from start to quit
extern int ClientWidth;          // 180: the window's client size and the cursor test's area
extern int ClientHeight;         // 360
extern int Options;              // bit 0: not topmost; bit 1: run frames while inactive; bit 2: start hidden
extern int CursorClipOption;     // 1: confine the cursor to the client area while active
extern int CursorShown;          // 1 while the shell last made the cursor visible
extern int MessageBoxOpen;       // 1 while an information or question box is open
extern int Active;               // 1 while the application is the active one
extern int SceneNumber;          // which scene function the loop calls
extern int PreviousScene;        // scene number at the end of the previous frame; 0 = none yet
extern int SceneChanged;         // 1 during the first frame of a scene
extern int PendingScene;         // taken over when a fade-out finishes
extern DWORD FrameStartTime;     // clock reading taken just before each scene call
extern int BlinkFlag;            // 1 for 1000 ms, then 0 for 200 ms, alternately
extern DWORD NextBlinkToggle;    // when the blink flag flips next
extern int CloseState;           // 0 running; 1 the window asked to close; 2 quit sequence done
extern int QuitDone;             // set by the first ovSystem::Quit
extern int ImeEnabled;           // the last value given to ovSystem::EnableIME
extern double TwoPi;             // pi + pi, for the wave line effects

int Quit();                       // runs the quit sequence once; always 1
char* CommandLine();              // the 256-byte copy of the command line
int EnableIME(int on);            // the input method for the whole process; the system's result
int IsWindowed();                 // 1 when the full-screen flag is 0

// * * * Wait slots, frame timing, random numbers * * *

inline constexpr DWORD DISARMED = 999999999;  // a wait slot that is not armed

extern float FrameDelta;          // seconds between the last two frames; 0.0 after ResetFrameTime
extern DWORD PreviousFrameTime;   // clock reading the next frame delta is measured from
extern DWORD WaitSlots[ov::WAIT_SLOTS + 1];  // deadlines; index 1..10 application, 11 Wait
extern std::uint32_t RandomState; // 1 until seeded

int SetWait(int slot, DWORD milliseconds);  // slot 1..10; 1, or 0 after an error box
int InitWait(int slot);                     // disarm slot 1..10; 1, or 0 after an error box
int CheckWait(int slot);                    // 1 once the clock reached the slot's deadline
DWORD Wait(DWORD milliseconds);             // busy wait, then ResetFrameTime; its clock reading
DWORD ResetFrameTime();                     // FrameDelta = 0; the clock reading
DWORD UpdateFrameTime();                    // FrameDelta from the previous reading; the second reading
int Reset();                                // disarm every slot, reset input modes; 1
void SeedRandom(std::uint32_t seed);
int Random();                               // 0..32767

// * * * Error reporting and message boxes * * *

// Shows "context : message" in a warning box captioned "エラー発生"; code is the
// failing system result (not shown). Always returns 0, so a failing operation
// reads: return ovSystem::Error("ovDraw::LoadObject", kBmpUnreadable, 0);
int Error(const char* context, const char* message, int code);
// Beside its box, every failure writes one line on standard error, in UTF-8:
// "ovDraw::LoadObject: SHIP.PNG: not a BMP or PNG file" when the layer below
// knows the file and the reason, else "ovSystem::Error: <context> : <box
// text> (code 0x...)". LastError gives the last line without its line break
// ("" before the first failure).
const char* LastError();
// 1: failures write their line and show no box (for development and
// automated runs); set it before ovDraw::Screen. 0 by default: the boxes.
extern int QuietErrors;
void Message(const char* format, ...);      // printf-style; the text gets "\r\n" appended
int Question(const char* format, ...);      // 1 for Yes, 0 otherwise

// * * * Paths, one-integer files, system queries * * *

char* BasePath(int flag);                   // 0: the executable's directory; 1: the save location
int ReadSaveDirectory(const char* fileName);  // non-zero when read; 0 when the file could not be opened
void SaveInt(const char* fileName, int value);
int LoadInt(const char* fileName);          // 0 when the file is missing or holds no integer
void Date(int* year, int* month, int* day, char* weekday);  // weekday: at least 3 bytes
void Time(int* hour, int* minute, int* second);
int DiskFree(char driveLetter);             // free bytes, as a wrapping 32-bit product
int MemoryFree();                           // free physical memory in bytes, 32-bit
int WindowsVersion();                       // 310, 950, 980, 4000, 2000, ...; -1 unknown
int CheckColorDepth(const char* settingsName);  // 1 to go on; 0 after the user declined and quit

// * * * UTF-8 (C++20 u8"..." literals) * * *
// The same calls with UTF-8 text and names, converted to Shift-JIS first: a
// character Shift-JIS lacks (or a malformed sequence) becomes one "？" in a
// box; a file name that cannot be spelled in Shift-JIS is not opened (its
// line says so): LoadInt gives 0, SaveInt writes nothing.
int Error(const char8_t* context, const char8_t* message, int code);
void Message(const char8_t* format, ...);   // the format converted; arguments are passed as they are
int Question(const char8_t* format, ...);
int ReadSaveDirectory(const char8_t* fileName);
void SaveInt(const char8_t* fileName, int value);
int LoadInt(const char8_t* fileName);
int CheckColorDepth(const char8_t* settingsName);

}  // namespace ovSystem

// * * * The application and running it * * *
// An application is a set of hooks the shell calls as the frame loop goes.
// The shell creates the window, calls startup once (which brings the display
// up with ovDraw::Screen and picks the first scene by setting SceneNumber),
// then activate(0), then runs one frame at a time: every frame calls the
// scene function of SceneNumber, which draws and ends with ovDraw::Flip.
// keyHandler sees every key press that reaches the application (virtual-key
// codes of platform/window.h). A null scene runs nothing for that frame.

namespace ovSystem {

struct Application {
    void (*startup)();            // once, after the window exists: ovDraw::Screen and the first scene
    void (*activate)(int);        // 0 at start, 1 on every re-activation
    void (*keyHandler)(int);      // every key press that reaches the application
    void (*scenes[ov::MAX_SCENES])();  // scene functions by scene number; null calls nothing
    const char* title = nullptr;  // window title and single-instance name (Shift-JIS); null: the toy's
    int width = 0;                // client area in pixels, 1..4096; other values: 180
    int height = 0;               // 1..4096; other values: 360
    const char8_t* utf8Title = nullptr;  // the title in UTF-8 (u8"..."), used when title is null
    int scale = 0;                // starting window scale on the desktop: 2..8 that many times; -1 the
                                  // largest that keeps the window under half the screen's height; else 1
};

// Runs the application on the desktop (the SDL backend) and returns its exit
// code. Without a display it prints one line naming the reason on standard
// error and returns 1. The command line after argv[0] is joined with spaces
// for CommandLine. Engine state starts at its start values once per process,
// so a process runs one application once.
int Run(const Application& application, int argc, char** argv);

// The same on the headless backend: no display, no sound card, a virtual
// clock, driven through the controls of platform/headless/headless.h (a frame
// hook posts input and ends the run with CloseBox). StartHeadless resets
// every control to its default; set the controls, then RunHeadless (which
// starts the backend itself when it is not running) returns the exit code and
// leaves the backend running, so what the window shows, the boxes shown and
// the sound played can still be read. StopHeadless ends it.
int StartHeadless();              // start the headless backend, controls at their defaults; 1, or 0
int RunHeadless(const Application& application, int argc, char** argv);  // run on it; the exit code
void StopHeadless();              // stop the headless backend

// UTF-8 text (read from a file at run time, say) as the engine's Shift-JIS:
// into out, size bytes with the terminator, cut at a character boundary;
// a character Shift-JIS lacks becomes '?'. Returns the bytes written before
// the terminator; 0 with nothing written when size < 1.
int Utf8ToSjis(const char* utf8, char* out, int size);

}  // namespace ovSystem

namespace ovSystem::detail {

using Application = ovSystem::Application;

// The program (Run, RunHeadless, a test) installs the hooks before the entry
// point runs.
void InstallApplication(const Application* application);
// Whether ovSystem::Error writes its line to standard error: on in every
// build (QuietErrors writes it regardless); LastError keeps it either way.
extern bool LogErrors;
// The file (Shift-JIS, may be null) and the reason (UTF-8) of a failure that
// context is about to report: the next ovSystem::Error of that context writes
// them as its line. Any other context's error drops them.
void SetFailureDetail(const char* context, const char* file, const char* reason);
// When *reason is "cannot open the file": the cause, as "no such file beside
// the executable (<folder>)" when path does not exist, else with the system's
// words; any other reason is left as it is.
void DescribeOpenFailure(const char* path, std::string* reason);
// Ends the program with one line naming call and ovSystem::Run when the
// platform has not been started (an engine call made before the application runs).
void RequirePlatform(const char* call);
const Application& CurrentApplication();
// What runs before the entry point: the 2-pi constant, the previous-frame
// time, the next blink toggle, the start of the frames-per-second window.
void StaticInitialise();

}  // namespace ovSystem::detail

// The process entry point of the engine's program.
int WinMain(HINSTANCE instance, HINSTANCE previous, char* commandLine, int showCommand);
