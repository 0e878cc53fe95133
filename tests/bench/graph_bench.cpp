// What the line graph window costs quorvane.exe under Wine: the process's CPU time during a
// loopback session with the graph closed (the reference) and open, in alternating periods so
// that a change of the machine's load hits both alike.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/window_contract.h"
#include "bench_clock.h"
#include "harness/poll.h"
#include "harness/program_dir.h"
#include "harness/quorvane_app.h"
#include "harness/window_ops.h"

namespace {

using qv::bench::NowMs;
using qv::bench::Quantile;

constexpr int kPeriods = 4;                   // per state
constexpr DWORD kPeriodMs = 10000;            // each
constexpr UINT kGraphSystemCommand = 0x0220;  // app/graph_window.h

// Wine answers GetProcessTimes of another process with zeros, so the times come from Linux:
// the process's /proc entry (through Wine's Z: drive), found by the program's unique path in
// its command line. The wineserver's share of the work is not counted.
std::string UnixProcDir(const std::string& exePath) {
  std::string name = exePath.substr(exePath.rfind('\\') + 1);
  std::string folder = exePath.substr(0, exePath.rfind('\\'));
  folder = folder.substr(folder.rfind('\\') + 1);  // the temporary directory's own name
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA("Z:\\proc\\*", &found);
  if (search == INVALID_HANDLE_VALUE) return "";
  std::string result;
  do {
    if (found.cFileName[0] < '0' || found.cFileName[0] > '9') continue;
    const std::string dir = std::string("Z:\\proc\\") + found.cFileName;
    std::ifstream in(dir + "\\cmdline", std::ios::binary);
    const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (line.find(name) != std::string::npos && line.find(folder) != std::string::npos) {
      result = dir;
      break;
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return result;
}

// User and system time of the process so far in ms (clock ticks of 10 ms), or -1.
double CpuMs(const std::string& procDir) {
  std::ifstream in(procDir + "\\stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  double utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::atof(field.c_str());
    if (i == 15) stime = std::atof(field.c_str());
  }
  return (utime + stime) * 10.0;
}

// CPU share (% of one core) of the process over one period.
double CpuShare(const std::string& procDir) {
  const double cpu = CpuMs(procDir), start = NowMs();
  Sleep(kPeriodMs);
  return (CpuMs(procDir) - cpu) * 100.0 / (NowMs() - start);
}

}  // namespace

int main() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  qv::gui::ProgramDir dir;
  if (!dir.ready() ||
      !dir.Write("ini.ini", "[pingtest]\r\ngway_ip=127.0.0.1\r\nouter_ip=127.0.0.1\r\n")) {
    std::printf("graph cost: no program directory\n");
    return 0;
  }
  qv::gui::QuorvaneApp app(dir);
  if (!app.main()) {
    std::printf("graph cost: the program did not start\n");
    return 0;
  }
  const std::string procDir = UnixProcDir(dir.exePath());
  if (procDir.empty()) {
    std::printf("graph cost: the program's process was not found in /proc\n");
    return 0;
  }
  app.Click(qv::app::kIdBtnStart);
  Sleep(3000);  // past the start
  std::vector<double> closed, open;
  for (int period = 0; period < kPeriods; ++period) {
    closed.push_back(CpuShare(procDir));
    PostMessageW(app.main(), WM_SYSCOMMAND, kGraphSystemCommand, 0);
    HWND graph = nullptr;
    qv::gui::WaitFor([&] {
      return (graph = qv::gui::TopWindowOfClass(app.processId(), qv::app::kGraphWindowClass));
    });
    if (!graph) {
      std::printf("graph cost: the graph window did not open\n");
      return 0;
    }
    open.push_back(CpuShare(procDir));
    PostMessageW(graph, WM_CLOSE, 0, 0);
    qv::gui::WaitFor(
        [&] { return !qv::gui::TopWindowOfClass(app.processId(), qv::app::kGraphWindowClass); });
  }
  const int probes = std::atoi(app.Text(qv::app::kIdEditWg80).c_str());
  app.Click(qv::app::kIdBtnStop);
  const double c = Quantile(closed, 0.5), o = Quantile(open, 0.5);
  std::printf(
      "quorvane.exe CPU in a loopback session (%d s periods, medians of %d; %d probes per "
      "target): graph open %.2f %% of a core, closed %.2f %% (reference), difference %.2f "
      "points   goal: about a repaint a second, well under a point\n",
      int(kPeriodMs / 1000), kPeriods, probes, o, c, o - c);
  return 0;
}
