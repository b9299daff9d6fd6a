// SIGINT and SIGTERM end the program through its quit sequence, with a
// message box open or not. The program runs in a child process on the
// headless backend, its boxes held open as a desktop's would be.

#include "platform/window.h"
#include "system/system.h"
#include "tests/support/program.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>

namespace hl = ovPlatform::headless;
class QuitSignalTest : public ovtest::HeadlessTest {};

namespace {

int reportFd = -1;

void Startup() { ovSystem::SceneNumber = 1; }
void Activate(int) {}
void Keys(int) {}
void Scene() {}
const ovSystem::detail::Application kApp = {Startup, Activate, Keys, {nullptr, Scene}};

void Report(char what)
{
    if (write(reportFd, &what, 1) != 1) _exit(90);
}

// Reads one byte from fd within ms milliseconds; 0 when none came.
char ReadWithin(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    char c = 0;
    if (poll(&p, 1, ms) == 1 && read(fd, &c, 1) == 1) return c;
    return 0;
}

// The child's exit status, or -1 when it did not end within ms milliseconds (it is then killed).
int WaitWithin(pid_t pid, int ms)
{
    int status = 0;
    for (int waited = 0; waited < ms; waited += 10) {
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// Runs the program in a child; at frame 3 it shows a box (or not), and the
// parent sends sig once the child is in the box (or at frame 3).
struct Outcome {
    int status;     // from waitpid, -1: still running after 20 s
    char ending;    // 'e': the program returned from its entry point after the quit sequence
    char frames;    // frames run after the signal's frame, as a count
};

Outcome RunAndSignal(int sig, bool box)
{
    int fds[2];
    if (pipe(fds) != 0) return {-2, 0, 0};
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        reportFd = fds[1];
        hl::HoldBoxesOpen(true);
        hl::SetBoxHook([](const hl::BoxRecord&) { Report('b'); });
        unsigned after = 0;  // frames begun after the one that opened the box
        ovtest::RunProgram(kApp, [&](unsigned frame) {
            if (frame > 3) ++after;
            if (frame == 3) {
                if (box) ovSystem::Error("test", "box", 0);
                else Report('b');
            }
            if (frame > 3 && !box) usleep(2000);  // frames go on until the signal is noticed
        }, 100000);
        Report('e');
        Report(static_cast<char>(after > 100 ? 100 : after));
        _exit(0);
    }
    close(fds[1]);
    Outcome out{-1, 0, 0};
    if (ReadWithin(fds[0], 20000) == 'b') {
        if (!box) usleep(20000);
        kill(pid, sig);
    }
    out.status = WaitWithin(pid, 20000);
    out.ending = ReadWithin(fds[0], 100);
    out.frames = ReadWithin(fds[0], 100);
    close(fds[0]);
    return out;
}

}  // namespace

TEST_F(QuitSignalTest, SigtermAndSigintEndTheProgramThroughItsQuitSequenceBoxOrNoBox)
{
    for (int sig : {SIGTERM, SIGINT}) {
        for (bool box : {true, false}) {
            SCOPED_TRACE(testing::Message() << "signal " << sig << (box ? " in a box" : " between frames"));
            Outcome out = RunAndSignal(sig, box);
            ASSERT_NE(out.status, -1) << "still running 20 s after the signal";
            EXPECT_TRUE(WIFEXITED(out.status)) << "ended by the signal itself";
            EXPECT_EQ(WIFEXITED(out.status) ? WEXITSTATUS(out.status) : -1, 0);
            EXPECT_EQ(out.ending, 'e');
            // The box closes and the close request is handled at the next
            // frame's messages: no more than a couple of frames run.
            if (box) {
                EXPECT_LE(out.frames, 2);
            }
        }
    }
}
