// The gateway target's candidates, one per adapter found by the scan.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/adapters.h"

namespace qv {

// "[" + description + "]" + gateway, without escaping: a description that holds "]" makes
// the first "]" of the item not the one before the gateway.
std::string GatewayCandidateItem(const AdapterInfo& adapter);

// One item per adapter, in the scan's order.
std::vector<std::string> GatewayCandidateItems(const std::vector<AdapterInfo>& adapters);

// True when the adapter names a gateway: neither empty nor "0.0.0.0" (what the system
// reports for an adapter without one).
bool HasGateway(const AdapterInfo& adapter);

// The first adapter that has a gateway, in the scan's order.
std::optional<AdapterInfo> FirstAdapterWithGateway(const std::vector<AdapterInfo>& adapters);

}  // namespace qv
