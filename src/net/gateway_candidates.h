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

// "[" + description + "]" + the IPv6 router, built as the IPv4 item is.
std::string GatewayCandidateItem(const Ipv6Gateway& router);

// The IPv4 items, then one per IPv6 default router, each in its scan's order.
std::vector<std::string> GatewayCandidateItems(const std::vector<AdapterInfo>& adapters,
                                               const std::vector<Ipv6Gateway>& routers);

// True when the adapter names a gateway: neither empty nor "0.0.0.0" (what the system
// reports for an adapter without one).
bool HasGateway(const AdapterInfo& adapter);

// The first adapter that has a gateway, in the scan's order.
std::optional<AdapterInfo> FirstAdapterWithGateway(const std::vector<AdapterInfo>& adapters);

}  // namespace qv
