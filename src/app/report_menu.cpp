#include "app/report_menu.h"

#include <shellapi.h>
#include <shlobj.h>

#include "app/win/win_text.h"
#include "platform/fs.h"
#include "platform/time_format.h"
#include "report/write_report.h"

namespace qv::app {
namespace {

constexpr std::string_view kTitle = "生成报告";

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

// Which session: the last one (asked first), or one the user picks. Empty: none.
std::string ChooseSession(HWND owner, const std::string& programDirectory,
                          const std::string& lastSession) {
  const std::string last =
      !lastSession.empty() ? lastSession : NewestSessionDirectory(programDirectory);
  if (last.empty()) return PickLogDirectory(owner, programDirectory);
  const int answer = ShowMessage(
      "生成上次测试的报告？\r\n\r\n" + last + "\r\n\r\n是：上次测试；否：选择其他日志目录",
      MB_YESNOCANCEL | MB_ICONQUESTION, kTitle);
  if (answer == 5) return last;
  if (answer == 6) return PickLogDirectory(owner, programDirectory);
  return {};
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

void RunReportCommand(HWND owner, const std::string& programDirectory,
                      const std::string& lastSession, const std::array<int32_t, 2>& thresholdsMs) {
  const std::string session = ChooseSession(owner, programDirectory, lastSession);
  if (session.empty()) return;
  DiagnosisOptions options;
  options.thresholdMs = thresholdsMs;
  ReportContext context;
  context.generatedAt = FormatTime();
  // A month-long session takes a few seconds to read.
  HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  const ReportResult result = WriteSessionReport(session, "", options, context);
  SetCursor(previous);
  if (result.status != ReportStatus::Written) {
    ShowMessage(result.message, MB_ICONWARNING, kTitle);
    return;
  }
  const std::wstring path = Wide(result.path);
  const auto opened = reinterpret_cast<INT_PTR>(
      ShellExecuteW(owner, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (opened <= 32) {
    ShowMessage("报告已写到：\r\n" + result.path + "\r\n但没有能打开它的浏览器。", MB_ICONWARNING,
                kTitle);
  }
}

}  // namespace qv::app
