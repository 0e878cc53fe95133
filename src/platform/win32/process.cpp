#include "platform/process.h"

#include <windows.h>

#include <string>

#include "platform/wide_text.h"

namespace qv {
namespace {

// Both handles of a started process, closed together whatever path the caller takes.
class ProcessHandles {
 public:
  explicit ProcessHandles(const PROCESS_INFORMATION& info) : info_(info) {}
  ~ProcessHandles() {
    ::CloseHandle(info_.hThread);
    ::CloseHandle(info_.hProcess);
  }
  ProcessHandles(const ProcessHandles&) = delete;
  ProcessHandles& operator=(const ProcessHandles&) = delete;

  HANDLE process() const { return info_.hProcess; }

 private:
  PROCESS_INFORMATION info_;
};

WORD ShowCommand(int32_t show) { return show == kShowHidden ? SW_HIDE : SW_SHOWNORMAL; }

}  // namespace

// The wide call with the command line read as code page 936 behaves as the ANSI call does on
// a Chinese system, and also on any other, like the file operations.
bool RunProgram(std::string_view commandLine, bool wait, int32_t show) {
  std::wstring wide;
  if (commandLine.empty() || !GbkToWideExact(commandLine, wide)) return false;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = ShowCommand(show);
  PROCESS_INFORMATION info{};
  // The system may write into the command line buffer, so it must not be a constant.
  if (!::CreateProcessW(nullptr, wide.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info)) {
    return false;
  }
  const ProcessHandles handles(info);
  if (wait) {
    ::WaitForSingleObject(handles.process(), INFINITE);
  } else {
    ::WaitForInputIdle(handles.process(), 1000);
  }
  return true;
}

}  // namespace qv
