// Command-line options of the terminal edition.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "cli/fleet_options.h"
#include "platform/ip_address.h"

namespace qv::cli {

struct Options {
  std::string directory = ".";         // plays the program directory: ini.ini and log/ (GBK)
  std::optional<std::string> gateway;  // GBK
  std::optional<std::string> outer;    // GBK
  int32_t count = 0;                   // probes per target; 0 runs until stopped
  std::optional<bool> logging;
  // gateway high ping, gateway timeout, outer high ping, outer timeout
  std::optional<std::array<bool, 4>> record;
  std::optional<int32_t> thresholdMs;
  std::optional<int32_t> ignoreCount;
  std::optional<int32_t> packetSize;
  std::optional<FamilyChoice> family;  // -4 / -6: how names resolve, for this run
  bool plain = false;
  bool report = false;  // write the session's report at the stop
  bool waitGateway = false;  // no gateway given, stored or on an adapter: wait for one
  std::optional<bool> routeWatch;  // --route-watch / --no-route-watch
  FleetOptions fleet;   // --json, --metrics-listen, --metrics-file
  bool help = false;
  bool version = false;
};

struct ParsedOptions {
  Options options;
  std::string error;  // empty when the command line was good
};

// Arguments arrive in UTF-8 and are kept as GBK, the program's own text.
ParsedOptions ParseOptions(int argc, char* const argv[]);

// The --help text (UTF-8).
std::string UsageText();

}  // namespace qv::cli
