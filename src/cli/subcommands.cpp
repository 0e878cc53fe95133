/*
 * Keeps the fixed table of subcommands and finds one by its name.
 */
#include "cli/subcommands.h"

#include "cli/commands/gateways_command.h"
#include "cli/commands/report_command.h"
#include "cli/commands/speedtest_command.h"
#include "cli/commands/trace_command.h"

namespace qv::cli {

// Each subcommand lives in its own file and adds one line here.
const std::vector<Subcommand>& Subcommands() {
  // Built once, on the first call; later calls return the same vector, so pointers into it stay
  // valid.
  static const std::vector<Subcommand> kSubcommands = {
      {"gateways", "list the gateway candidates of this machine's adapters", RunGatewaysCommand},
      {"trace", "trace the route to a host", RunTraceCommand},
      {"speedtest", "bandwidth test with the speedtest program in --dir", RunSpeedtestCommand},
      {"report", "write a session's report (HTML) from its log directory", RunReportCommand},
  };
  return kSubcommands;
}

const Subcommand* FindSubcommand(std::string_view name) {
  // The search is linear and the comparison exact and case-sensitive; the first entry with the
  // name wins, and an unknown name gives nullptr.
  for (const Subcommand& command : Subcommands()) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

}  // namespace qv::cli
