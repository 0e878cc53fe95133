#include "app/gateway_items.h"

namespace qv::app {

// The adapter scan lands later; until then the list stays empty and the user types the
// address. Swap in `return GatewayCandidateItems(ScanAdapters());` (src/net) here.
std::vector<std::string> GatewayComboItems() { return {}; }

}  // namespace qv::app
