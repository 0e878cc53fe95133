// Commands of the terminal edition beside the monitoring session: `quorvane NAME ...`.
#pragma once

#include <string_view>
#include <vector>

namespace qv::cli {

struct Subcommand {
  std::string_view name;               // the first argument that selects it
  std::string_view summary;            // one line for --help (UTF-8)
  int (*run)(int argc, char* argv[]);  // argv[0] is the subcommand's name
};

// Every subcommand, in the order --help lists them.
const std::vector<Subcommand>& Subcommands();

// The subcommand `name` selects, or nullptr.
const Subcommand* FindSubcommand(std::string_view name);

}  // namespace qv::cli
