// "生成报告…" in the main window's system menu: the report of the last session, or of a log
// directory the user picks, written beside it and opened in the default browser.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace qv::app {

// A system command's low four bits belong to the system; below 0xF000 are the program's.
inline constexpr UINT kReportSystemCommand = 0x0210;

// This run's last session, as the report names it.
struct LastSession {
  std::string directory;                 // its log directory; empty: none this run
  std::array<std::string, 2> addresses;  // probed, by target
  bool running = false;                  // its report is a snapshot
};

// What a command reads from the window when it runs.
struct ReportRequest {
  std::string programDirectory;
  LastSession last;
  std::array<int32_t, 2> thresholdsMs{};
};

// Appends a separator and the item to the window's system menu.
void AddReportMenuItem(HWND window);

// The newest session directory under <programDirectory>\log (named by its 14-digit start
// time), or the empty text.
std::string NewestSessionDirectory(const std::string& programDirectory);

// The whole command: asks which session (the last, or one picked; a folder that holds no
// session is refused and the user picks again), writes its report on a thread of its own while
// this thread goes on dispatching its windows' messages, and opens it. A command given while
// one runs (its dialogs or its writing) is not lost: it runs when that one ends, with the
// `request` of then (several given meanwhile run once), unless the window has gone.
void RunReportCommand(HWND owner, const std::function<ReportRequest()>& request);

}  // namespace qv::app
