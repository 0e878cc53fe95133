#include "net/resolve_host.h"

#include "platform/socket_services.h"

namespace qv {

HostResolver SystemResolver() {
  return [](std::string_view host) { return ResolveIPv4(host); };
}

std::optional<Ipv4Address> ResolveHostAddress(std::string_view host, const MessageSink& showMessage,
                                              const HostResolver& resolve) {
  const SocketServices sockets;
  if (!sockets.ready()) {
    if (showMessage) showMessage(kNoSocketServicesMessage);
    return std::nullopt;
  }
  const auto resolved = resolve(host);
  if (!resolved) {
    if (showMessage) showMessage(kHostNotFoundMessage);
    return std::nullopt;
  }
  return resolved;
}

std::string ResolveHost(std::string_view host, const MessageSink& showMessage,
                        const HostResolver& resolve) {
  const auto resolved = ResolveHostAddress(host, showMessage, resolve);
  return resolved ? resolved->dotted : std::string();
}

}  // namespace qv
