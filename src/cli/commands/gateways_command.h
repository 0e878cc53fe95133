// `quorvane gateways`: the gateway candidates of this machine's adapters, and the choice of
// one for a session that has no gateway address.
#pragma once

#include <string>
#include <vector>

#include "platform/adapters.h"

namespace qv::cli {

// One "[description]gateway" line per adapter (UTF-8); with `verbose` each is followed by
// the adapter's other fields, indented.
std::string GatewaysText(const std::vector<AdapterInfo>& adapters, bool verbose);

int RunGatewaysCommand(int argc, char* argv[]);

// The line that tells which adapter's gateway a session took (UTF-8, no line end).
std::string GatewayChoiceNotice(const AdapterInfo& chosen);

// For a session that has no gateway address: scans the adapters and returns the first
// gateway found, after saying so on standard error; empty, with nothing said, when no
// adapter has a gateway.
std::string GatewayFromAdapters();

}  // namespace qv::cli
