// `quorvane speedtest [--dir DIR]`: the bandwidth test of the terminal edition.
#pragma once

namespace qv::cli {

// Runs the program `speedtest` found in DIR (default: the current directory) there, with its
// output captured in DIR/speedtest.txt, and prints the parsed figures. Exit codes: 0 a result,
// 1 no result in the output, 2 a usage error, no program to run or no output file to write,
// 130 stopped by Ctrl-C or SIGTERM (the program is ended and the file removed).
int RunSpeedtestCommand(int argc, char* argv[]);

}  // namespace qv::cli
