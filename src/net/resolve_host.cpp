/*
 * Looks up a trace target's address through a replaceable resolver and tells the user, through an
 * optional message sink, why a lookup gave nothing. The IPv4 path and the either-family path share
 * one order: socket services are checked, the lookup runs, and a failure shows
 * kHostNotFoundMessage unless the cancel event was set.
 */
#include "net/resolve_host.h"

#include "platform/socket_services.h"
#include "platform/wake_event.h"

namespace qv {

HostResolver SystemResolver() {
  return [](std::string_view host, const WakeEvent* cancel) { return ResolveIPv4(host, cancel); };
}

AddressResolver SystemAddressResolver(FamilyChoice family) {
  return [family](std::string_view host, const WakeEvent* cancel) {
    return ResolveAddress(host, family, cancel);
  };
}

std::optional<IpAddress> ResolveAnyAddress(std::string_view host, const MessageSink& showMessage,
                                           const AddressResolver& resolve,
                                           const WakeEvent* cancel) {
  // The services object lives until the function returns, so the lookup below runs while it
  // exists. When it is not ready, no lookup is made.
  const SocketServices sockets;
  if (!sockets.ready()) {
    if (showMessage) showMessage(kNoSocketServicesMessage);
    return std::nullopt;
  }
  auto resolved = resolve(host, cancel);
  if (!resolved) {
    const bool cancelled = cancel != nullptr && cancel->IsSet();
    // An empty sink shows nothing, and neither does a lookup ended by a set cancel event.
    if (showMessage && !cancelled) showMessage(kHostNotFoundMessage);
  }
  return resolved;
}

std::optional<Ipv4Address> ResolveHostAddress(std::string_view host, const MessageSink& showMessage,
                                              const HostResolver& resolve,
                                              const WakeEvent* cancel) {
  const SocketServices sockets;
  if (!sockets.ready()) {
    if (showMessage) showMessage(kNoSocketServicesMessage);
    return std::nullopt;
  }
  const auto resolved = resolve(host, cancel);
  if (!resolved) {
    const bool cancelled = cancel != nullptr && cancel->IsSet();
    if (showMessage && !cancelled) showMessage(kHostNotFoundMessage);
    return std::nullopt;
  }
  return resolved;
}

std::string ResolveHost(std::string_view host, const MessageSink& showMessage,
                        const HostResolver& resolve) {
  // No cancel event is passed, so this lookup waits until the resolver answers.
  const auto resolved = ResolveHostAddress(host, showMessage, resolve);
  return resolved ? resolved->dotted : std::string();
}

}  // namespace qv
