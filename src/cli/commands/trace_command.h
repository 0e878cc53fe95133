// `quorvane trace HOST [--size N]`: the route trace on the terminal.
#pragma once

namespace qv::cli {

// Prints one hop line per probe as it ends, then "N hops". Exit codes: 0 when the trace ran
// to its end; 1 when the host did not resolve or the trace could not start (the message on
// standard error); 2 for a bad command line or no right to send ICMP; 130 when Ctrl-C or
// SIGTERM stopped it (the pending probe is given up, no further line is printed).
int RunTraceCommand(int argc, char* argv[]);

}  // namespace qv::cli
