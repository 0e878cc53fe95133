#include "platform/ini.h"

#include <windows.h>

#include <string>

#include "platform/ini_args.h"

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

}  // namespace qv
