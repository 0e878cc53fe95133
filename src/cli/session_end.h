// What the end of a terminal session says beside its output, and its exit code.
#pragma once

#include <string_view>

#include "cli/output_channel.h"

namespace qv::cli {

// Said once, on standard error, after a session whose log files missed lines.
inline constexpr std::string_view kLoggingFailedWarning =
    "writing the log files failed (is the disk full?); they miss lines from then on";

// The exit code of a session that ran but whose log files miss lines (README, quorvane(1)).
inline constexpr int kLoggingFailedExit = 3;

// Writes a line "quorvane: TEXT" on standard error (UTF-8 text).
void SayOnStandardError(OutputChannel& errors, std::string_view utf8Text);

// After the session's last output: the logging warning when logging failed, and a note of
// the standard output that was dropped at the stop. The session's exit code.
int FinishSessionOutput(OutputChannel& out, OutputChannel& errors, bool loggingFailed);

}  // namespace qv::cli
