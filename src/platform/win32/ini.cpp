#include "platform/ini.h"

#include <windows.h>

#include <string>

#include "platform/ini_args.h"
#include "platform/wide_text.h"

namespace qv {

std::string IniRead(std::string_view file, std::string_view section, std::string_view key,
                    std::string_view defaultValue) {
  if (!StripIniNames(file, section, key)) return {};
  std::string fileZ(file), sectionZ(section), keyZ(key), defaultZ(defaultValue);
  std::string buffer(kIniValueBufferLength, '\0');
  DWORD n =
      ::GetPrivateProfileStringA(sectionZ.c_str(), keyZ.c_str(), defaultZ.c_str(), buffer.data(),
                                 static_cast<DWORD>(buffer.size()), fileZ.c_str());
  buffer.resize(n);
  return buffer;
}

bool IniWrite(std::string_view file, std::string_view section, std::string_view key,
              std::string_view value) {
  std::string fileZ(file), sectionZ(section), keyZ(key), valueZ(value);
  return ::WritePrivateProfileStringA(sectionZ.c_str(), keyZ.c_str(), valueZ.c_str(),
                                      fileZ.c_str()) != FALSE;
}

bool IniWriteAll(std::string_view file, std::string_view section, const IniValues& values) {
  bool ok = true;
  for (const auto& [key, value] : values) ok = IniWrite(file, section, key, value) && ok;
  return ok;
}

std::string IniReadProblem(std::string_view file) {
  std::wstring wide;
  if (file.empty() || !GbkToWideExact(file, wide)) return "its name is not valid";
  HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {};
    return "error " + std::to_string(error);
  }
  LARGE_INTEGER size{};
  std::string problem;
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    problem = "not a regular file";
  } else if (::GetFileSizeEx(handle, &size) && size.QuadPart > LONGLONG(kMaxIniFileBytes)) {
    problem = "larger than " + std::to_string(kMaxIniFileBytes) + " bytes";
  }
  ::CloseHandle(handle);
  return problem;
}

}  // namespace qv
