#include "cli/subcommands.h"

#include "cli/speedtest_command.h"

namespace qv::cli {

// Each subcommand lives in its own file and adds one line here.
const std::vector<Subcommand>& Subcommands() {
  static const std::vector<Subcommand> kSubcommands = {
      {"speedtest", "bandwidth test with the speedtest program in --dir", RunSpeedtestCommand},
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
