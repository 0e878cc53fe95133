#include "app/report_menu.h"

#include <shellapi.h>
#include <shlobj.h>

#include <thread>

#include "app/win/pumped_wait.h"
#include "app/win/win_text.h"
#include "platform/fs.h"
#include "platform/time_format.h"
#include "platform/wake_event.h"
#include "report/write_report.h"

namespace qv::app {
namespace {

constexpr std::string_view kTitle = "生成报告";
constexpr int32_t kPumpSliceMs = 100;

// The session to report on, and whether the user picked its folder.
struct Choice {
  std::string directory;  // empty: none
  bool picked = false;
};

bool IsSessionName(std::wstring_view name) {
  if (name.size() != 14) return false;
  for (wchar_t c : name) {
    if (c < L'0' || c > L'9') return false;
  }
  return true;
}

// Starts the folder dialog in the log directory.
int CALLBACK BrowseCallback(HWND dialog, UINT message, LPARAM, LPARAM start) {
  if (message == BFFM_INITIALIZED && start != 0) {
    SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, start);
  }
  return 0;
}

// The log directory the user picks, or the empty text.
std::string PickLogDirectory(HWND owner, const std::string& programDirectory) {
  const std::wstring title = Wide("选择一次测试的日志目录（log 下以开始时间命名的文件夹）");
  const std::wstring start = Wide(JoinPath(programDirectory, "log"));
  BROWSEINFOW info{};
  info.hwndOwner = owner;
  info.lpszTitle = title.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  info.lpfn = BrowseCallback;
  info.lParam = reinterpret_cast<LPARAM>(start.c_str());
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  if (chosen == nullptr) return {};
  wchar_t path[MAX_PATH] = {};
  const bool named = SHGetPathFromIDListW(chosen, path);
  ILFree(chosen);
  return named ? Gbk(path) : std::string();
}

// Which session: the last one (asked first), or one the user picks.
Choice ChooseSession(HWND owner, const std::string& programDirectory, const LastSession& session) {
  const std::string last =
      !session.directory.empty() ? session.directory : NewestSessionDirectory(programDirectory);
  if (last.empty()) return {PickLogDirectory(owner, programDirectory), true};
  const std::string question = session.running && last == session.directory
                                   ? "生成正在进行的测试的报告（到此刻为止）？"
                                   : "生成上次测试的报告？";
  const int answer =
      ShowMessage(question + "\r\n\r\n" + last + "\r\n\r\n是：上次测试；否：选择其他日志目录",
                  MB_YESNOCANCEL | MB_ICONQUESTION, kTitle);
  if (answer == 5) return {last, false};
  if (answer == 6) return {PickLogDirectory(owner, programDirectory), true};
  return {};
}

// A month-long session takes a while to read: the report is written on a thread of its own
// while this thread goes on dispatching its windows' messages. It is always written whole: a
// window closed meanwhile ends the message loop only after it.
ReportResult WriteWhilePumping(const std::string& directory, const DiagnosisOptions& options,
                               const ReportContext& context) {
  ReportResult result;
  WakeEvent done;
  std::thread writer([&] {
    result = WriteSessionReport(directory, "", options, context);
    done.Set();
  });
  const HANDLE doneHandle = reinterpret_cast<HANDLE>(done.native());
  while (!done.IsSet()) PumpedWait(kPumpSliceMs, 0, doneHandle);
  writer.join();
  return result;
}

void OpenReport(HWND owner, const std::string& path) {
  const std::wstring wide = Wide(path);
  const auto opened = reinterpret_cast<INT_PTR>(
      ShellExecuteW(owner, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (opened <= 32) {
    ShowMessage("报告已写到：\r\n" + path + "\r\n但没有能打开它的浏览器。", MB_ICONWARNING, kTitle);
  }
}

// One command, from the question to the opened page (or the message why there is none).
void RunReportOnce(HWND owner, const ReportRequest& request) {
  const LastSession& last = request.last;
  DiagnosisOptions options;
  options.thresholdMs = request.thresholdsMs;
  for (Choice choice = ChooseSession(owner, request.programDirectory, last);
       !choice.directory.empty();) {
    ReportContext context;
    context.generatedAt = FormatTime();
    context.thresholdSource = "本程序当前的设置";
    if (choice.directory == last.directory) {
      context.addresses = last.addresses;
      context.snapshot = last.running;
    }
    const ReportResult result = WriteWhilePumping(choice.directory, options, context);
    if (result.status == ReportStatus::Written) return OpenReport(owner, result.path);
    if (result.status != ReportStatus::NotASession || !choice.picked) {
      ShowMessage(result.message, MB_ICONWARNING, kTitle);
      return;
    }
    ShowMessage(
        result.message + "\r\n\r\n请选择一次测试的日志目录（log 下以开始时间命名的文件夹）。",
        MB_ICONWARNING, kTitle);
    choice = {PickLogDirectory(owner, request.programDirectory), true};
  }
}

}  // namespace

void AddReportMenuItem(HWND window) {
  HMENU menu = GetSystemMenu(window, FALSE);
  if (menu == nullptr) return;
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, kReportSystemCommand, Wide("生成报告…").c_str());
}

std::string NewestSessionDirectory(const std::string& programDirectory) {
  const std::string root = JoinPath(programDirectory, "log");
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(Wide(JoinPath(root, "*")).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return {};
  std::wstring newest;
  do {
    const std::wstring_view name = found.cFileName;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsSessionName(name) &&
        name > newest) {
      newest = name;
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return newest.empty() ? std::string() : JoinPath(root, Gbk(newest));
}

void RunReportCommand(HWND owner, const std::function<ReportRequest()>& request) {
  // The window's thread only. The dialogs and the writing dispatch this thread's messages, so
  // the user can give the command again meanwhile: it is run when this one ends.
  static bool running = false, again = false;
  if (running) {
    again = true;
    return;
  }
  running = true;
  do {
    again = false;
    RunReportOnce(owner, request());
  } while (again && IsWindow(owner));
  running = again = false;
}

}  // namespace qv::app
