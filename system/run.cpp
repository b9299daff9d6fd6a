// system/run.cpp - running an application: the backend around the shell's
// entry point, and the run-time conversion of UTF-8 text.
//
// DEPENDENCIES: the platform's backend choice, the shell's entry point,
// iconv through the platform's Shift-JIS conversion.

#include "platform/core/sjis.h"
#include "platform/platform.h"
#include "system/sjis_text.h"
#include "system/system.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace ovSystem {
namespace {

// The command line after the program's name, joined with spaces, as the
// entry point receives it (the shell keeps the first 255 bytes).
std::string JoinArguments(int argc, char** argv)
{
    std::string line;
    for (int i = 1; argv && i < argc; ++i) {
        if (!argv[i]) break;
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

const char* ProgramName(int argc, char** argv)
{
    if (argc < 1 || !argv || !argv[0] || !argv[0][0]) return "ovengine";
    const char* slash = std::strrchr(argv[0], '/');
    return slash && slash[1] ? slash + 1 : argv[0];
}

int RunShell(const Application& application, int argc, char** argv)
{
    std::string line = JoinArguments(argc, argv);
    // A UTF-8 title as the engine's Shift-JIS, in a copy that lives as long
    // as the run ("？" for a character Shift-JIS lacks).
    static Application withTitle;
    static std::string title;
    const Application* installed = &application;
    if (!application.title && application.utf8Title) {
        const char* utf8 = reinterpret_cast<const char*>(application.utf8Title);
        title = ovPlatform::Utf8ToSjis(utf8, std::strlen(utf8), "\x81\x48", nullptr);
        withTitle = application;
        withTitle.title = title.c_str();
        installed = &withTitle;
    }
    ovPlatform::SetWindowScale(application.scale);
    detail::InstallApplication(installed);
    detail::StaticInitialise();
    return WinMain(nullptr, nullptr, line.data(), SW_SHOWNORMAL);
}

}  // namespace

int Run(const Application& application, int argc, char** argv)
{
    const char* reason = nullptr;
    if (!ovPlatform::Start("sdl", &reason)) {
        std::fprintf(stderr, "%s: %s\n", ProgramName(argc, argv), reason ? reason : "cannot start");
        return 1;
    }
    int exitCode = RunShell(application, argc, argv);
    ovPlatform::Stop();
    return exitCode;
}

int StartHeadless() { return ovPlatform::Start("headless") ? 1 : 0; }

int RunHeadless(const Application& application, int argc, char** argv)
{
    if (!ovPlatform::IsStarted() && !StartHeadless()) {
        std::fprintf(stderr, "%s: the headless backend cannot start\n", ProgramName(argc, argv));
        return 1;
    }
    return RunShell(application, argc, argv);
}

void StopHeadless() { ovPlatform::Stop(); }

int Utf8ToSjis(const char* utf8, char* out, int size)
{
    if (!out || size < 1) return 0;
    std::string sjis = ovPlatform::Utf8ToSjis(utf8 ? std::string(utf8) : std::string());
    return static_cast<int>(ov::CopyText(out, static_cast<std::size_t>(size), sjis.c_str()));
}

}  // namespace ovSystem
