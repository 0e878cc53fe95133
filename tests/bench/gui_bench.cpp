// Figures of the real quorvane.exe under Wine, printed beside their goals:
// - start: from CreateProcess to the main window shown and painted, against a minimal Win32
//   window measured in the same run;
// - responsiveness: during a loopback session, how long a message posted to the GUI thread
//   waits before the thread handles it.
#include <windows.h>

#include <cstdio>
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

constexpr int kStartRuns = 5;
constexpr double kSessionSeconds = 12;

BOOL CALLBACK AnyUnpainted(HWND window, LPARAM context) {
  if (IsWindowVisible(window) && GetUpdateRect(window, nullptr, FALSE)) {
    *reinterpret_cast<bool*>(context) = true;
    return FALSE;
  }
  return TRUE;
}

// Visible, and neither the window nor a visible child has anything left to paint.
bool Painted(HWND window) {
  if (!IsWindowVisible(window) || GetUpdateRect(window, nullptr, FALSE)) return false;
  bool unpainted = false;
  EnumChildWindows(window, AnyUnpainted, reinterpret_cast<LPARAM>(&unpainted));
  return !unpainted;
}

// Milliseconds from CreateProcess to the painted window of `className`; -1 on failure.
double TimeToPaintedWindow(const std::string& exe, const wchar_t* className) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::string commandLine = exe;
  const double start = NowMs();
  if (!CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return -1;
  double shown = -1;
  HWND found = nullptr;
  while (NowMs() - start < 30000) {
    if (!found) found = qv::gui::TopWindowOfClass(process.dwProcessId, className);
    if (found && Painted(found)) {
      shown = NowMs() - start;
      break;
    }
    Sleep(1);
  }
  if (found) PostMessageW(found, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0)
    TerminateProcess(process.hProcess, 99);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return shown;
}

std::string Beside(const std::string& name) {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string own = path;
  return own.substr(0, own.rfind('\\') + 1) + name;
}

void StartFigures() {
  qv::gui::ProgramDir dir;
  if (!dir.ready()) {
    std::printf("start: no program directory\n");
    return;
  }
  std::vector<double> program, minimal;
  // Alternating, so that a change of the machine's load hits both alike. The first run of
  // each warms Wine's caches and is not counted.
  for (int run = 0; run <= kStartRuns; ++run) {
    const double p = TimeToPaintedWindow(dir.exePath(), qv::app::kMainWindowClass);
    const double m = TimeToPaintedWindow(Beside("minimal_window.exe"), L"QvMinimalWindow");
    if (run == 0 || p < 0 || m < 0) continue;
    program.push_back(p);
    minimal.push_back(m);
  }
  const double p = Quantile(program, 0.5), m = Quantile(minimal, 0.5);
  std::printf(
      "start to painted main window: quorvane.exe %.0f ms, minimal window %.0f ms "
      "(medians of %zu) = %.2fx   goal <= 2x\n",
      p, m, program.size(), m > 0 ? p / m : 0.0);
}

// Posts EM_SETSEL to a threshold box (no other effect, not touched by the session) and polls
// the selection with sent messages, which the thread answers at its next message retrieval;
// the posted one waits behind whatever the thread is doing and whatever is queued before it.
void ResponsivenessFigures() {
  qv::gui::ProgramDir dir;
  if (!dir.ready() ||
      !dir.Write("ini.ini", "[pingtest]\r\ngway_ip=127.0.0.1\r\nouter_ip=127.0.0.1\r\nlog=1\r\n")) {
    std::printf("responsiveness: no program directory\n");
    return;
  }
  qv::gui::QuorvaneApp app(dir);
  HWND box = app.Control(qv::app::kIdEditWg500);
  if (!app.main() || !box) {
    std::printf("responsiveness: the program did not start\n");
    return;
  }
  app.Click(qv::app::kIdBtnStart);
  std::vector<double> waits;
  int lost = 0;
  const double end = NowMs() + kSessionSeconds * 1000;
  for (int n = 0; NowMs() < end; ++n) {
    const int first = n % 2, last = first + 2;  // alternate 0..2 and 1..3 within "500"
    const double posted = NowMs();
    PostMessageW(box, EM_SETSEL, first, last);
    bool seen = false;
    while (!seen && NowMs() - posted < 5000) {
      DWORD_PTR selection = 0;
      SendMessageTimeoutW(box, EM_GETSEL, 0, 0, SMTO_NORMAL, 5000, &selection);
      seen = LOWORD(selection) == first && HIWORD(selection) == last;
      if (!seen) Sleep(1);
    }
    if (seen)
      waits.push_back(NowMs() - posted);
    else
      ++lost;
    Sleep(20);
  }
  int over = 0;
  for (double w : waits) over += w > 50;
  const int probes = std::atoi(app.Text(qv::app::kIdEditWg80).c_str());
  app.Click(qv::app::kIdBtnStop);
  std::printf(
      "GUI thread during a session (%zu posted messages, %d probes per target): "
      "wait median %.2f ms, p99 %.2f ms, max %.2f ms, %d over 50 ms, %d unanswered   "
      "goal: none over 50 ms\n",
      waits.size(), probes, Quantile(waits, 0.5), Quantile(waits, 0.99), Quantile(waits, 1.0), over,
      lost);
}

}  // namespace

int main() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  StartFigures();
  ResponsivenessFigures();
  return 0;
}
