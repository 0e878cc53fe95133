// "生成报告…" in the main window's system menu: the report of the last session, or of a log
// directory the user picks, written beside it and opened in the default browser.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

namespace qv::app {

// A system command's low four bits belong to the system; below 0xF000 are the program's.
inline constexpr UINT kReportSystemCommand = 0x0210;

// Appends a separator and the item to the window's system menu.
void AddReportMenuItem(HWND window);

// The newest session directory under <programDirectory>\log (named by its 14-digit start
// time), or the empty text.
std::string NewestSessionDirectory(const std::string& programDirectory);

// The whole command: asks which session (the last, or one picked), writes its report and
// opens it. `lastSession` is the directory of this run's last session, when there was one.
void RunReportCommand(HWND owner, const std::string& programDirectory,
                      const std::string& lastSession, const std::array<int32_t, 2>& thresholdsMs);

}  // namespace qv::app
