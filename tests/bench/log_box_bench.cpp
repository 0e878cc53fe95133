// The log box at 1,000,000 lines: what one more line costs on the GUI thread, and the
// process memory that the lines take against their text's size. Runs the program's own
// LogBox in a visible window, as the main window holds it.
#include <windows.h>

#include <cstdio>
#include <string>

#include "app/win/log_box.h"
#include "bench_clock.h"

namespace {

constexpr size_t kLines = 1000000;
constexpr int kTimedAppends = 300;

qv::app::LogBox* box = nullptr;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (box && box->HandleParentMessage(message, wParam, lParam, result)) return result;
  return DefWindowProcW(window, message, wParam, lParam);
}

void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// A flow line as a session writes it, about 40 bytes of GBK.
std::string ProbeLine(size_t n) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "2024-05-%02zu %02zu:%02zu:%02zu", 1 + n / 86400 % 28,
                n / 3600 % 24, n / 60 % 60, n % 60);
  return "\r\n" + std::string(stamp) + "    响应时间：" + std::to_string(n % 97) + "ms";
}

// Times kTimedAppends single appends with the timer's work after each.
void Measure(qv::app::LogBox& logBox) {
  std::vector<double> append, count, paint;
  for (int i = 0; i < kTimedAppends; ++i) {
    const double start = qv::bench::NowMs();
    logBox.Append(ProbeLine(logBox.lines().LineCount() + 1));
    const double appended = qv::bench::NowMs();
    logBox.Flush();  // what the 150 ms timer does, here after every single line
    const double counted = qv::bench::NowMs();
    UpdateWindow(logBox.hwnd());
    const double painted = qv::bench::NowMs();
    append.push_back(appended - start);
    count.push_back(counted - appended);
    paint.push_back(painted - counted);
    Pump();
  }
  const size_t lines = logBox.lines().LineCount();
  auto report = [&](const char* what, const std::vector<double>& samples, const char* goal) {
    std::printf("log box at %zu lines: %-24s median %8.4f ms  p99 %8.4f ms   %s\n", lines, what,
                qv::bench::Quantile(samples, 0.5), qv::bench::Quantile(samples, 0.99), goal);
  };
  report("append", append, "goal <= 1 ms");
  report("timer tick: new count", count, "(once per 150 ms tick, not per line)");
  report("timer tick: paint", paint, "(once per 150 ms tick, not per line)");
}

}  // namespace

int main() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  WNDCLASSW wc{};
  wc.lpfnWndProc = HostProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"QvLogBoxBench";
  RegisterClassW(&wc);
  HWND host = CreateWindowW(wc.lpszClassName, L"log box bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                            0, 540, 420, nullptr, nullptr, wc.hInstance, nullptr);
  HFONT font = CreateFontW(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"SimSun");
  qv::app::LogBox logBox;
  box = &logBox;
  Pump();
  const double before = qv::bench::ResidentMb();
  if (!logBox.Create(host, 240, RECT{9, 9, 504, 359}, font)) {
    std::printf("log box: cannot create\n");
    return 1;
  }
  logBox.Append("开始进行测试...");
  for (size_t n = 1; n < 1000; ++n) logBox.Append(ProbeLine(n));
  logBox.Flush();
  Pump();
  Measure(logBox);  // the same work at a thousand lines, for comparison
  for (size_t n = logBox.lines().LineCount(); n < kLines; ++n) logBox.Append(ProbeLine(n));
  logBox.Flush();
  UpdateWindow(host);
  Pump();
  const double after = qv::bench::ResidentMb();
  const double textMb = logBox.lines().Text().size() / 1048576.0;
  Measure(logBox);

  std::printf("log box memory: +%.1f MB resident for %.1f MB of text = %.2fx          goal <= 3x\n",
              after - before, textMb, (after - before) / textMb);
  DestroyWindow(host);
  DeleteObject(font);
  return 0;
}
