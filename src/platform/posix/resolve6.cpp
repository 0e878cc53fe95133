// The IPv6 side of the resolver: getaddrinfo, inet_pton and the interface names.
#include <arpa/inet.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/resolve_system.h"

namespace qv::resolve_system {

std::optional<IpAddress> LookUp6(const std::string& name, bool numericOnly) {
  addrinfo hints{};
  hints.ai_family = AF_INET6;
  hints.ai_socktype = SOCK_RAW;  // one entry per address instead of one per socket type
  hints.ai_flags = numericOnly ? AI_NUMERICHOST : 0;
  addrinfo* list = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0 || list == nullptr) {
    return std::nullopt;
  }
  const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(list, freeaddrinfo);
  const auto& from = *reinterpret_cast<const sockaddr_in6*>(list->ai_addr);
  return Ipv6Answer(from.sin6_addr.s6_addr, from.sin6_scope_id, name, numericOnly);
}

bool ParsesAsIpv6(const std::string& text) {
  in6_addr parsed;
  return inet_pton(AF_INET6, text.c_str(), &parsed) == 1;
}

// An interface by name ("eth0") or by number; getaddrinfo takes any number as a zone, so a
// number must be an interface's index.
LiteralCheck CheckZone(const std::string& text, const std::string& zone) {
  char name[IF_NAMESIZE];
  if (zone.find_first_not_of("0123456789") == std::string::npos &&
      if_indextoname(unsigned(std::strtoul(zone.c_str(), nullptr, 10)), name) == nullptr) {
    return LiteralCheck::UnknownZone;
  }
  return LookUp6(text, true) ? LiteralCheck::Ipv6 : LiteralCheck::UnknownZone;
}

bool IsIpv4Number(const std::string& name) {
  in_addr numeric{};
  return inet_aton(name.c_str(), &numeric) != 0;
}

}  // namespace qv::resolve_system
