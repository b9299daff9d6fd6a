// tests/fuzz/fuzz_support.h - the engine on the headless backend, brought up
// once per fuzzing process, and the file each input is written to.
//
// Every target goes through the engine's public loading call, as an
// application would: the input's bytes become a file beside the (virtual)
// executable, the call reads it, and whatever it made is released again so
// the tables never fill up. Boxes are recorded by the headless backend; they
// are dropped after each input so a long run does not grow.
#pragma once

#include "draw/draw.h"
#include "draw/objects.h"
#include "draw/text/text.h"
#include "input/input.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "sound/sound.h"
#include "system/system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace ovfuzz {

// The folder of the virtual executable: a fresh one under /dev/shm (memory)
// when it exists, else /tmp. It is removed however the process ends: at a
// normal exit by an atexit handler, and after a crash, a timeout or a kill
// (libFuzzer and the sanitizers end the process with _exit, past atexit) by
// a watchdog process that waits for this one to end. The watchdog holds the
// read end of a pipe whose write end only this process holds: when the
// process ends, however it ends, the read sees the end of the pipe.
inline char folderName[64];
inline void StartFolderWatchdog()
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[1]);
        char b;
        while (read(fds[0], &b, 1) < 0 && errno == EINTR) {
        }
        execlp("rm", "rm", "-rf", folderName, static_cast<char*>(nullptr));
        _exit(1);
    }
    close(fds[0]);
    if (pid < 0) close(fds[1]);
    // fds[1] stays open (and is closed on exec) for as long as the process lives.
}
inline const char* Folder()
{
    if (!folderName[0]) {
        std::snprintf(folderName, sizeof(folderName), "/dev/shm/ovfuzz-XXXXXX");
        if (!mkdtemp(folderName)) {
            std::snprintf(folderName, sizeof(folderName), "/tmp/ovfuzz-XXXXXX");
            if (!mkdtemp(folderName)) std::abort();
        }
        std::atexit([] {
            std::string command = std::string("rm -rf '") + folderName + "'";
            (void)std::system(command.c_str());
        });
        StartFolderWatchdog();
    }
    return folderName;
}

// Crash, leak and timeout files go to an artifacts folder beside the target
// (in the build folder) unless the command line names another place, never
// to the working directory. Called first in LLVMFuzzerInitialize, which
// libFuzzer calls before it reads its flags.
inline void KeepArtifactsInBuild(int* argc, char*** argv)
{
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-artifact_prefix=", 17) == 0) return;
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n <= 0) return;
    exe[n] = '\0';
    std::string dir(exe);
    dir = dir.substr(0, dir.rfind('/') + 1) + "artifacts";
    mkdir(dir.c_str(), 0755);
    static std::string flag = "-artifact_prefix=" + dir + "/";
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    args.push_back(flag.data());
    args.push_back(nullptr);
    *argv = args.data();
    *argc += 1;
}

// Writes the input as Folder()/name.
inline void WriteInput(const char* name, const std::uint8_t* data, std::size_t size)
{
    std::string path = std::string(Folder()) + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

// Starts the headless backend with the executable in Folder().
inline void StartPlatform()
{
    if (!ovPlatform::Start("headless")) std::abort();
    ovPlatform::headless::SetExecutablePath(std::string(Folder()) + "/program");
    ovPlatform::headless::SetSystemDirectory(Folder());
}

// The platform, a window and the display at 180 x 360, 16 bits (sound open
// too, as the display's start-up does).
inline void StartDisplay()
{
    StartPlatform();
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "FUZZ";
    if (!RegisterClassA(&wc)) std::abort();
    ovSystem::WindowHandle =
        CreateWindowExA(0, "FUZZ", "fuzz", WS_POPUP, 0, 0, 180, 360, nullptr, nullptr, nullptr, nullptr);
    if (!ovSystem::WindowHandle) std::abort();
    ShowWindow(ovSystem::WindowHandle, SW_SHOW);
    ovDraw::FullScreen = 0;
    ovDraw::DefaultWidth = 180;
    ovDraw::DefaultHeight = 360;
    if (ovDraw::Screen(180, 360, 0) != 1) std::abort();
}

// The platform and the sound device only.
inline void StartSound()
{
    StartPlatform();
    ovSound::detail::EmptyTable();
    if (ovSound::Open() != 1) std::abort();
}

// After each input: forget the boxes and sequencer commands the backend
// recorded and the window messages it
// queued (a sequencer's notifications, for one), so nothing piles up over a
// long run and every input starts alike.
inline void EndInput()
{
    ovPlatform::headless::ClearBoxes();
    ovPlatform::headless::ClearMciCommands();
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

}  // namespace ovfuzz
