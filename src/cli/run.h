// The terminal edition from its command line to its exit code.
#pragma once

namespace qv::cli {

// 0 after a session ran and stopped; 2 for a bad command line or a session that could not
// start (the reason on standard error); 3 after a session whose log files miss lines.
int Run(int argc, char* argv[], const char* version);

}  // namespace qv::cli
