// draw/load_failure.cpp - the file and the reason of a failed image load,
// left for the error line (ovSystem::SetFailureDetail) beside the loader's box.
//
// DEPENDENCIES: ovSystem (SetFailureDetail, DescribeOpenFailure).

#include "draw/draw_internal.h"
#include "draw/objects.h"
#include "system/system.h"

#include "platform/core/sjis.h"
#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace ovDraw::detail {

void NoteImageFailure(const char* context, const char* name, const char* path, const char* imageReason)
{
    std::string reason = imageReason ? imageReason : "";
    if (!DeviceExists()) {
        reason = "the display is not started (ovDraw::Screen comes first)";
    } else if (!path) {
        reason = "the path is too long";
    } else if (reason == "cannot open the file") {
        ovSystem::detail::DescribeOpenFailure(path, &reason);
    } else if (reason.empty()) {
        reason = "no surface could be made for the image";
    }
    ovSystem::detail::SetFailureDetail(context, name, reason.c_str());
}

}  // namespace ovDraw::detail
