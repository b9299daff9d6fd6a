// platform/core/quit_signal.h - SIGINT and SIGTERM as a request to close the
// program, box or no box. Not for the engine.
#pragma once

#include <functional>

namespace ovPlatform::detail {

// From Start to Stop, SIGINT and SIGTERM only mark the request: the message
// loop turns it into the close box's road (QuitSignalPoll), and a message box
// open at the time closes as if the window manager had closed it. A second
// signal ends the process at once (the default action): the program did
// not end when asked. Stop puts back the handlers found at Start.
void InstallQuitSignals();
void RemoveQuitSignals();
bool QuitSignalled();
// Engine thread, from the message loop: the first call after a signal asks
// the main window to close (WM_SYSCOMMAND SC_CLOSE), once.
void QuitSignalPoll();
// The answer of a box closed by a quit signal: what closing it from the
// window manager answers (IDNO for a yes/no box, otherwise IDOK).
int ClosedBoxAnswer(unsigned style);
// Waits (real time, a few milliseconds at a time) until done() is true or a
// quit signal has come; true when done.
bool WaitUntilDoneOrQuit(const std::function<bool()>& done);

}  // namespace ovPlatform::detail
