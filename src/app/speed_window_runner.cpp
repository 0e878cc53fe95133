#include "app/speed_window_runner.h"

#include <atomic>
#include <string>

#include "app/speed_result_window.h"
#include "app/win/pumped_wait.h"
#include "app/win/win_text.h"
#include "app/window_contract.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "speed/speed_runner.h"

namespace qv::app {
namespace {

constexpr UINT kCaptionTickMs = 1000;
constexpr int32_t kPollMs = 200;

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

}  // namespace

void SpeedWindowRunner::RunTest(HWND owner, const std::string& programDirectory) {
  SpeedRun run;
  run.basePath = SpeedBasePath(programDirectory);
  HWND button = SpeedButton(owner);
  testRunning_ = true;
  EnableWindow(button, FALSE);
  speedDots_ = 0;
  WriteSpeedBatch(run.basePath);  // a missing batch file gives no output, reported below
  SetControlText(button, SpeedBusyCaption(0));
  SetTimer(owner, kIdTimerSpeedtest, kCaptionTickMs, nullptr);
  WaitForWorker(run);
  RemoveSpeedFiles(run.basePath);
  testRunning_ = false;
  if (!IsWindow(owner)) return;  // the main window was closed meanwhile
  EnableWindow(button, TRUE);
  SetControlText(button, kSpeedIdleCaption);
  OpenSpeedResultWindow(owner, run.output);
}

void SpeedWindowRunner::StartBandwidthTest(HWND owner) {
  if (testRunning_ || !IsWindowEnabled(SpeedButton(owner))) return;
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

void SpeedWindowRunner::OnSpeedtestTimer(HWND owner) {
  KillTimer(owner, kIdTimerSpeedtest);
  if (!testRunning_) return;  // the last tick after a test: the timer stays stopped
  speedDots_ = NextSpeedDots(speedDots_);
  HWND button = SpeedButton(owner);
  SetControlText(button, SpeedBusyCaption(speedDots_));
  UpdateWindow(button);
  SetTimer(owner, kIdTimerSpeedtest, kCaptionTickMs, nullptr);
}

}  // namespace qv::app
