// What the end of a terminal session says beside its output, and its exit code.
#pragma once

#include <functional>
#include <string_view>

#include "cli/output_channel.h"

namespace qv {
class Session;
}

namespace qv::cli {

// Said once, on standard error, after a session whose log files missed lines.
inline constexpr std::string_view kLoggingFailedWarning =
    "writing the log files failed (is the disk full?); they miss lines from then on";

// The exit code of a session that ran but whose log files miss lines (README, quorvane(1)).
inline constexpr int kLoggingFailedExit = 3;
// The exit code of a session that ran but could not write the report --report asked for:
// the code `quorvane report` gives for a page not written. Missing log lines (3) weigh more.
inline constexpr int kReportNotWrittenExit = 1;

// What a stop signal does to a running session: the session stops, and a wait for a reader
// of standard output or error that takes nothing ends.
std::function<void()> StopSessionAndOutput(Session& session, OutputChannel& out,
                                           OutputChannel& errors);

// Writes a line "quorvane: TEXT" on standard error (UTF-8 text).
void SayOnStandardError(OutputChannel& errors, std::string_view utf8Text);

// After the session's last output: the logging warning when logging failed, and a note of
// the standard output that was dropped at the stop. The session's exit code.
int FinishSessionOutput(OutputChannel& out, OutputChannel& errors, bool loggingFailed,
                        bool reportNotWritten = false);

}  // namespace qv::cli
