// What every GUI test uses: the program's control IDs, the harness and the settings file.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "app/window_contract.h"
#include "harness/poll.h"
#include "harness/program_dir.h"
#include "harness/quorvane_app.h"
#include "harness/window_ops.h"

namespace qv::gui {

using namespace qv::app;

inline constexpr int kGateway = 0, kOuter = 1;

// A settings file of section "pingtest" with these key=value lines, CR LF after each.
inline std::string IniText(const std::vector<std::pair<std::string, std::string>>& keys) {
  std::string text = "[pingtest]\r\n";
  for (const auto& [key, value] : keys) text += key + "=" + value + "\r\n";
  return text;
}

// A key's value in the program's ini.ini, or "<missing>".
inline std::string IniValue(const ProgramDir& dir, const std::string& key) {
  char value[1024] = "";
  GetPrivateProfileStringA("pingtest", key.c_str(), "<missing>", value, sizeof value,
                           dir.Join("ini.ini").c_str());
  return value;
}

// Waits until a control shows `expected`; gives what it showed last.
inline std::string WaitForText(const QuorvaneApp& app, int id, const std::string& expected,
                               int limitMs = kDefaultWaitMs) {
  std::string last;
  WaitFor([&] { return (last = app.Text(id)) == expected; }, limitMs);
  return last;
}

inline std::string WaitForIni(const ProgramDir& dir, const std::string& key,
                              const std::string& expected) {
  std::string last;
  WaitFor([&] { return (last = IniValue(dir, key)) == expected; });
  return last;
}

}  // namespace qv::gui
