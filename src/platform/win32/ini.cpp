#include "platform/ini.h"

#include <windows.h>

#include <string>

#include "platform/ini_args.h"
#include "platform/wide_text.h"

namespace qv {
namespace {

// The default as the system's profile read returns it for a missing key: trailing blanks
// removed, at most a buffer's worth.
std::string DefaultOf(std::string_view defaultValue) {
  while (!defaultValue.empty() && defaultValue.back() == ' ') defaultValue.remove_suffix(1);
  return std::string(defaultValue.substr(0, kIniValueBufferLength - 1));
}

// The system's profile functions read a file through the ANSI code page and write it back
// whole: bytes that are not GBK text (a NUL, an invalid sequence) would come back changed.
std::string ContentProblem(HANDLE handle, LONGLONG size) {
  std::string bytes(static_cast<size_t>(size), '\0');
  DWORD got = 0;
  if (size > 0 && (!::ReadFile(handle, bytes.data(), static_cast<DWORD>(size), &got, nullptr) ||
                   got != static_cast<DWORD>(size))) {
    return "error " + std::to_string(::GetLastError());
  }
  std::wstring wide;
  if (bytes.find('\0') != std::string::npos || !GbkToWideExact(bytes, wide)) {
    return "not GBK text";
  }
  return {};
}

}  // namespace

std::string IniRead(std::string_view file, std::string_view section, std::string_view key,
                    std::string_view defaultValue) {
  if (!StripIniNames(file, section, key)) return {};
  // A file that cannot be read whole is not read in part: its keys count as missing.
  if (!IniReadProblem(file).empty()) return DefaultOf(defaultValue);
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
  if (!IniWritable(section, key, value)) return false;
  if (!IniReadProblem(file).empty()) return false;  // never replace what could not be read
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
  } else if (!::GetFileSizeEx(handle, &size)) {
    problem = "error " + std::to_string(::GetLastError());
  } else if (size.QuadPart > LONGLONG(kMaxIniFileBytes)) {
    problem = "larger than " + std::to_string(kMaxIniFileBytes) + " bytes";
  } else {
    problem = ContentProblem(handle, size.QuadPart);
  }
  ::CloseHandle(handle);
  return problem;
}

}  // namespace qv
