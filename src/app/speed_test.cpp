// The bandwidth test behind btn_speedtest: the hooks StartBandwidthTest and OnSpeedtestTimer
// of tool_hooks.h. The runner's texts, files and worker steps come from speed/speed_runner.h;
// this file adds the message boxes, the button, the timer and the waiting.
#include <windows.h>

#include <atomic>
#include <string>

#include "app/control_ids.h"
#include "app/pumped_wait.h"
#include "app/speed_result_window.h"
#include "app/tool_hooks.h"
#include "app/win_text.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "speed/speed_runner.h"

namespace qv::app {
namespace {

constexpr UINT kCaptionTickMs = 1000;
constexpr int32_t kPollMs = 200;

// GUI thread only: whether a test runs, and the caption's dots at the last tick.
bool testRunning = false;
int32_t speedDots = 0;

// What the worker shares with the GUI thread. The worker writes `output` and then raises
// `done` (release); the GUI thread reads `output` only after it has seen `done` (acquire).
struct SpeedRun {
  std::string basePath;
  std::string output;
  std::atomic<bool> done{false};
};

DWORD WINAPI RunSpeedWorker(void* context) {
  auto* run = static_cast<SpeedRun*>(context);
  run->output = RunSpeedBatch(run->basePath);
  run->done.store(true, std::memory_order_release);
  return 0;
}

struct ThreadHandle {
  HANDLE value;
  ~ThreadHandle() {
    if (value) CloseHandle(value);
  }
};

HWND SpeedButton(HWND owner) { return GetDlgItem(owner, kIdBtnSpeedtest); }

// Waits for the worker while the thread's windows go on handling their messages (the timer's
// ticks among them). The thread's end wakes the wait early.
void WaitForWorker(SpeedRun& run) {
  ThreadHandle worker{CreateThread(nullptr, 0, RunSpeedWorker, &run, 0, nullptr)};
  if (!worker.value) return;  // no worker: no output, which the result window reports
  while (!run.done.load(std::memory_order_acquire)) PumpedWait(kPollMs, 0, worker.value);
  WaitForSingleObject(worker.value, INFINITE);  // it has only its return left
}

void RunTest(HWND owner, const std::string& programDirectory) {
  SpeedRun run;
  run.basePath = SpeedBasePath(programDirectory);
  HWND button = SpeedButton(owner);
  testRunning = true;
  EnableWindow(button, FALSE);
  speedDots = 0;
  WriteSpeedBatch(run.basePath);  // a missing batch file gives no output, reported below
  SetControlText(button, SpeedBusyCaption(0));
  SetTimer(owner, kIdTimerSpeedtest, kCaptionTickMs, nullptr);
  WaitForWorker(run);
  RemoveSpeedFiles(run.basePath);
  testRunning = false;
  if (!IsWindow(owner)) return;  // the main window was closed meanwhile
  EnableWindow(button, TRUE);
  SetControlText(button, kSpeedIdleCaption);
  OpenSpeedResultWindow(owner, run.output);
}

}  // namespace

void StartBandwidthTest(HWND owner) {
  if (testRunning || !IsWindowEnabled(SpeedButton(owner))) return;
  const int answer = ShowMessage(kSpeedQuestionText, kSpeedQuestionFlags, kSpeedNoticeTitle);
  const SpeedChoice choice = SpeedChoiceOf(answer);
  if (choice == SpeedChoice::Nothing) return;
  const std::string directory = ProgramDirectory();
  if (!FileExists(JoinPath(directory, kSpeedProgramName))) {
    ShowMessage(kSpeedProgramMissingText, kSpeedNoticeFlags, kSpeedNoticeTitle);
    return;
  }
  if (choice == SpeedChoice::FirstRun) {
    // The program's own console window asks the user; nothing here waits for it.
    RunProgram(SpeedFirstRunCommandLine(directory), false);
    return;
  }
  RunTest(owner, directory);
}

void OnSpeedtestTimer(HWND owner) {
  KillTimer(owner, kIdTimerSpeedtest);
  if (!testRunning) return;  // the last tick after a test: the timer stays stopped
  speedDots = NextSpeedDots(speedDots);
  HWND button = SpeedButton(owner);
  SetControlText(button, SpeedBusyCaption(speedDots));
  UpdateWindow(button);
  SetTimer(owner, kIdTimerSpeedtest, kCaptionTickMs, nullptr);
}

}  // namespace qv::app
