// Starting other programs. Command lines are GBK byte strings.
#pragma once

#include <cstdint>
#include <string_view>

namespace qv {

// Show states of a started program's first window.
inline constexpr int32_t kShowHidden = 1;
inline constexpr int32_t kShowNormal = 2;

// Starts a program from a command line with this process's environment and current
// directory; the first word names the program. With `wait` it waits, without limit, until the
// program has ended; otherwise it waits at most a second for the program to be ready for input
// (Windows) or not at all (Linux). True when the program was started, whatever its exit code.
//
// Windows: the command line goes to the system as it is, and `show` picks the window state.
// Linux: the command line is split into words as a shell would split it (blanks separate,
// quotes group, a backslash escapes), but no shell ever sees it: $, *, ;, | and > are plain
// characters. A program is started in no window of its own, so `show` has no effect there.
bool RunProgram(std::string_view commandLine, bool wait, int32_t show = kShowNormal);

}  // namespace qv
