// Reading back what a terminal session wrote: a whole file, and the gateway's flow file.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace qv {

inline std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The gateway's flow file of the one session under dir/log, or empty text.
inline std::string GatewayFlow(const std::filesystem::path& dir) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "log", error)) {
    return Slurp(entry.path() / "IP" / u8"1.流水记录.txt");
  }
  return {};
}

}  // namespace qv
