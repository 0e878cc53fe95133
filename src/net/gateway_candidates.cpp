/*
 * Builds the gateway drop-down's item texts from scanned IPv4 adapters and IPv6 default routers,
 * and picks the first adapter that reports a gateway.
 */
#include "net/gateway_candidates.h"

#include "util/text_ops.h"

namespace qv {

std::string GatewayCandidateItem(const AdapterInfo& adapter) {
  // An adapter described as "LAN" gives "[LAN]" followed by its gateway text unchanged, whether
  // that text is empty or not.
  return "[" + adapter.description + "]" + adapter.gateway;
}

std::vector<std::string> GatewayCandidateItems(const std::vector<AdapterInfo>& adapters) {
  std::vector<std::string> items;
  items.reserve(adapters.size());
  for (const AdapterInfo& adapter : adapters) items.push_back(GatewayCandidateItem(adapter));
  return items;
}

std::string GatewayCandidateItem(const Ipv6Gateway& router) {
  return "[" + router.description + "]" + router.gateway;
}

std::vector<std::string> GatewayCandidateItems(const std::vector<AdapterInfo>& adapters,
                                               const std::vector<Ipv6Gateway>& routers) {
  std::vector<std::string> items = GatewayCandidateItems(adapters);
  for (const Ipv6Gateway& router : routers) items.push_back(GatewayCandidateItem(router));
  return items;
}

bool HasGateway(const AdapterInfo& adapter) {
  const std::string gateway = TrimText(adapter.gateway);
  return !gateway.empty() && gateway != "0.0.0.0";
}

std::optional<AdapterInfo> FirstAdapterWithGateway(const std::vector<AdapterInfo>& adapters) {
  for (const AdapterInfo& adapter : adapters) {
    // The optional holds its own copy of the matching adapter.
    if (HasGateway(adapter)) return adapter;
  }
  return std::nullopt;
}

}  // namespace qv
