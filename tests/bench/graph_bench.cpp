// What the line graph window costs quorvane.exe under Wine: the process's CPU time during a
// loopback session with the graph closed (the reference) and open, in alternating periods so
// that a change of the machine's load hits both alike.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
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

double CpuMs(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return -1;
  auto ms = [](FILETIME t) {
    return ((uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
  };
  return ms(kernel) + ms(user);
}

// CPU share (% of one core) of the process over one period.
double CpuShare(HANDLE process) {
  const double cpu = CpuMs(process), start = NowMs();
  Sleep(kPeriodMs);
  return (CpuMs(process) - cpu) * 100.0 / (NowMs() - start);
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
  app.Click(qv::app::kIdBtnStart);
  Sleep(3000);  // past the start
  std::vector<double> closed, open;
  for (int period = 0; period < kPeriods; ++period) {
    closed.push_back(CpuShare(app.process()));
    PostMessageW(app.main(), WM_SYSCOMMAND, kGraphSystemCommand, 0);
    HWND graph = nullptr;
    qv::gui::WaitFor([&] {
      return (graph = qv::gui::TopWindowOfClass(app.processId(), qv::app::kGraphWindowClass));
    });
    if (!graph) {
      std::printf("graph cost: the graph window did not open\n");
      return 0;
    }
    open.push_back(CpuShare(app.process()));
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
