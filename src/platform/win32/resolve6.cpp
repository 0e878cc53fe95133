// The IPv6 side of the resolver: getaddrinfo and the interface numbers (a zone is an
// interface number here: Windows names interfaces by index in an address text).
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
// clang-format on

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/resolve_system.h"
#include "platform/win32/winsock_session.h"

namespace qv::resolve_system {

std::optional<IpAddress> LookUp6(const std::string& name, bool numericOnly) {
  const WinsockSession winsock;
  if (!winsock.started()) return std::nullopt;
  addrinfo hints{};
  hints.ai_family = AF_INET6;
  hints.ai_socktype = SOCK_RAW;
  hints.ai_flags = numericOnly ? AI_NUMERICHOST : 0;
  addrinfo* list = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0 || list == nullptr) {
    return std::nullopt;
  }
  const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(list, freeaddrinfo);
  const auto& from = *reinterpret_cast<const sockaddr_in6*>(list->ai_addr);
  return Ipv6Answer(from.sin6_addr.s6_addr, from.sin6_scope_id, name, numericOnly);
}

bool ParsesAsIpv6(const std::string& text) { return LookUp6(text, true).has_value(); }

// Only a number that is an interface's index; getaddrinfo takes any number.
LiteralCheck CheckZone(const std::string&, const std::string& zone) {
  if (zone.find_first_not_of("0123456789") != std::string::npos) {
    return LiteralCheck::UnknownZone;
  }
  const unsigned long index = std::strtoul(zone.c_str(), nullptr, 10);
  return index != 0 && if_indextoname(index, std::string(IF_NAMESIZE, '\0').data()) != nullptr
             ? LiteralCheck::Ipv6
             : LiteralCheck::UnknownZone;
}

bool IsIpv4Number(const std::string& name) {
  const WinsockSession winsock;
  return winsock.started() && (inet_addr(name.c_str()) != INADDR_NONE || name == "255.255.255.255");
}

}  // namespace qv::resolve_system
