// Closing the program at the end of a lab test: a program that does not end is reported with
// the last lines of its log boxes from just before the close, which tell where its probe
// workers were.
#pragma once

#include "gui_test.h"

namespace qv::gui {

inline void ExpectClosed(QuorvaneApp& app) {
  const std::vector<std::string> logs[] = {app.LogLines(kGateway), app.LogLines(kOuter)};
  const DWORD code = app.Close();
  EXPECT_EQ(code, 0u) << "gateway log: " << (logs[0].empty() ? "" : logs[0].back())
                      << "\nouter log: " << (logs[1].empty() ? "" : logs[1].back()) << "\n"
                      << app.Describe();
}

}  // namespace qv::gui
