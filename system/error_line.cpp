// system/error_line.cpp - failures as lines: what ovSystem::Error writes on
// standard error beside its box, LastError, and the end of a program that
// calls the engine before its platform is started.
//
// A loader that knows more than its box says (the file, the reason the
// decoder gave) leaves it with SetFailureDetail just before it calls
// ovSystem::Error; the detail is used by that error alone.
//
// DEPENDENCIES: platform/core/sjis.h (Shift-JIS to UTF-8), platform/platform.h.

#include "system/error_line_internal.h"
#include "system/system.h"

#include "platform/core/sjis.h"
#include "platform/files.h"
#include "platform/platform.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ovSystem {

int QuietErrors = 0;

namespace {

std::string lastError;
std::string detailContext;  // empty: no detail pending
std::string detailLine;

}  // namespace

const char* LastError() { return lastError.c_str(); }

}  // namespace ovSystem

namespace ovSystem::detail {

void SetFailureDetail(const char* context, const char* file, const char* reason)
{
    detailContext = context ? context : "";
    detailLine = detailContext + ": ";
    if (file && *file) detailLine += ovPlatform::SjisToUtf8(file) + ": ";
    detailLine += reason && *reason ? reason : "failed";
}

void WriteErrorLine(const char* context, const char* text, int code)
{
    if (!detailContext.empty() && context && detailContext == context) {
        lastError = detailLine;
    } else {
        char codeText[32];
        std::snprintf(codeText, sizeof(codeText), " (code 0x%08X)", static_cast<unsigned>(code));
        lastError = "ovSystem::Error: " + ovPlatform::SjisToUtf8(text) + codeText;
    }
    detailContext.clear();
    detailLine.clear();
    if (LogErrors || QuietErrors) std::fprintf(stderr, "%s\n", lastError.c_str());
}

void DescribeOpenFailure(const char* path, std::string* reason)
{
    if (!path || *reason != "cannot open the file") return;
    errno = 0;
    std::FILE* f = ovPlatform::OpenFile(path, "rb");
    const int error = errno;
    if (f) {
        std::fclose(f);
    } else if (error == ENOENT || error == ENOTDIR) {
        std::string folder = ovPlatform::SjisToUtf8(BasePath(0));
        if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
        *reason = "no such file beside the executable (" + folder + ")";
    } else if (error) {
        *reason += std::string(" (") + std::strerror(error) + ")";
    }
}

void RequirePlatform(const char* call)
{
    if (ovPlatform::IsStarted()) return;
    std::fprintf(stderr,
                 "%s: called before the platform was started; call the engine from the application's hooks, "
                 "which ovSystem::Run (or ovSystem::RunHeadless) calls\n",
                 call ? call : "the engine");
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace ovSystem::detail
