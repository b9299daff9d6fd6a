// system/error_line_internal.h - the one-line report of a failure (the engine's own).
#pragma once

namespace ovSystem::detail {

// Writes the failure's line (standard error when LogErrors or QuietErrors)
// and keeps it for LastError. text is the box's Shift-JIS text; a pending
// detail of the same context (SetFailureDetail) makes the line instead.
void WriteErrorLine(const char* context, const char* text, int code);

}  // namespace ovSystem::detail
