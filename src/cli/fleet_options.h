// The options of the outputs for long runs and fleets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::cli {

struct ListenAddress {
  std::string host = "127.0.0.1";  // only this machine, unless the option names a host
  uint16_t port = 0;
};

// "PORT", "HOST:PORT" or "[IPv6]:PORT"; nothing for anything else or port 0.
std::optional<ListenAddress> ParseListenAddress(std::string_view text);

struct FleetOptions {
  bool json = false;                           // --json
  std::optional<ListenAddress> metricsListen;  // --metrics-listen
  std::string metricsFile;                     // --metrics-file, a file-system path as given
};

}  // namespace qv::cli
