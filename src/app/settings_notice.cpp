/*
 * Turns the platform's reason for an unreadable settings file into Chinese words for the user's
 * notice. SettingsProblemReason tries the fixed phrases, then the "larger than" prefix, then
 * "error N", whose number ErrorInWords turns into its own words for three errors or the system's
 * message; any other reason passes through as it stands.
 */
#include "app/settings_notice.h"

#include <windows.h>

#include <string>

#include "app/win/win_text.h"
#include "platform/ini.h"

namespace qv::app {
namespace {

struct Phrase {
  std::string_view platform;
  std::string_view words;
};

constexpr Phrase kPhrases[] = {
    {"not a regular file", "它不是一个普通文件"},
    {"not GBK text", "它的内容不是 GBK 编码的文本"},
    {"its name is not valid", "文件名无效"},
};

// The system's own words for an error, in the system's language; empty when it has none.
std::string SystemErrorText(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // On failure FormatMessageW returns 0 and leaves text null, so words is empty.
  std::wstring words(text ? text : L"", length);
  if (text) LocalFree(text);
  // Trailing line breaks are trimmed so that the notice's full stop follows the text directly.
  while (!words.empty() && (words.back() == L'\r' || words.back() == L'\n' || words.back() == L' '))
    words.pop_back();
  return Gbk(words);
}

std::string ErrorInWords(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
      return "没有读取它的权限，或者它是一个文件夹";
    case ERROR_SHARING_VIOLATION:
      return "它正被其他程序独占使用";
    case ERROR_LOCK_VIOLATION:
      return "它被其他程序锁定";
    default:
      break;
  }
  const std::string system = SystemErrorText(error);
  // An error with no system text, such as 12345, shows as "系统错误 12345".
  return system.empty() ? "系统错误 " + std::to_string(error) : system;
}

}  // namespace

std::string SettingsProblemReason(std::string_view problem) {
  for (const Phrase& phrase : kPhrases) {
    if (problem == phrase.platform) return std::string(phrase.words);
  }
  if (problem.starts_with("larger than ")) {
    return "文件太大（超过 " + std::to_string(kMaxIniFileBytes / 1024) + " KB）";
  }
  if (problem.starts_with("error ")) {
    // For "error 5", substr(6) is "5"; a number that does not parse gives 0.
    return ErrorInWords(
        static_cast<DWORD>(std::strtoul(std::string(problem.substr(6)).c_str(), nullptr, 10)));
  }
  return std::string(problem);
}

std::string SettingsProblemNotice(std::string_view path, std::string_view problem) {
  return "无法读取设置文件：\r\n" + std::string(path) + "\r\n\r\n原因：" +
         SettingsProblemReason(problem) +
         "。\r\n\r\n本次运行使用默认设置，所做的更改不会保存，设置文件保持原样。";
}

}  // namespace qv::app
