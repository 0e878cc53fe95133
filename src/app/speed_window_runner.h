// The bandwidth test behind btn_speedtest, on the window side: the question and notices, the
// button and its busy caption (the main window's `speedtest` timer), and the waiting for the
// runner's worker. The runner's texts, files and worker steps are speed/speed_runner.h's.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace qv::app {

class SpeedWindowRunner {
 public:
  // btn_speedtest: asks, then runs the test while `owner` (the main window) stays served, and
  // shows the result window. Returns when the test and its result window are done.
  void StartBandwidthTest(HWND owner);
  // The main window's `speedtest` timer: the button's caption gains a dot.
  void OnSpeedtestTimer(HWND owner);

 private:
  void RunTest(HWND owner, const std::string& programDirectory);

  bool testRunning_ = false;  // whether a test runs
  int32_t speedDots_ = 0;     // the caption's dots at the last tick
};

}  // namespace qv::app
