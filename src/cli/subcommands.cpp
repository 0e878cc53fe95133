#include "cli/subcommands.h"

#include "cli/gateways_command.h"
#include "cli/trace_command.h"

namespace qv::cli {

// Each subcommand lives in its own file and adds one line here.
const std::vector<Subcommand>& Subcommands() {
  static const std::vector<Subcommand> kSubcommands = {
      {"gateways", "list the gateway candidates of this machine's adapters", RunGatewaysCommand},
      {"trace", "trace the route to a host", RunTraceCommand},
  };
  return kSubcommands;
}

const Subcommand* FindSubcommand(std::string_view name) {
  for (const Subcommand& command : Subcommands()) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

}  // namespace qv::cli
