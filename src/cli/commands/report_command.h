// `quorvane report LOGDIR [-o FILE]`: a session's report as an HTML page.
#pragma once

namespace qv::cli {

// Exit codes: 0 written (its path on standard output); 1 the file could not be written;
// 2 a bad command line, or LOGDIR is not a session's log directory.
int RunReportCommand(int argc, char* argv[]);

}  // namespace qv::cli
