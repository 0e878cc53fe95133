/*
 * Scans the system's network adapters and turns them into the gateway list's items.
 */
#include "app/gateway_items.h"

#include "net/gateway_candidates.h"
#include "platform/adapters.h"

namespace qv::app {

std::vector<std::string> GatewayComboItems() { return GatewayCandidateItems(ScanAdapters()); }

}  // namespace qv::app
