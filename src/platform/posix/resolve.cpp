#include "platform/resolve.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <memory>

namespace qv {

std::optional<Ipv4Address> ResolveIPv4(std::string_view host) {
  // An empty name would give the local host's own entry; a NUL would cut the name short.
  if (host.empty() || host.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string name(host);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_RAW;  // one entry per address instead of one per socket type
  addrinfo* list = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0 || list == nullptr) {
    return std::nullopt;
  }
  const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(list, freeaddrinfo);
  const auto* first = reinterpret_cast<const sockaddr_in*>(list->ai_addr);
  char text[INET_ADDRSTRLEN];
  if (inet_ntop(AF_INET, &first->sin_addr, text, sizeof text) == nullptr) return std::nullopt;
  return Ipv4Address{first->sin_addr.s_addr, text};
}

}  // namespace qv
