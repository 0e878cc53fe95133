// Lookups in either family, IPv6 literals with their zones.
#include <arpa/inet.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/cancellable_lookup.h"
#include "platform/resolve.h"
#include "util/ipv6_text.h"
#include "util/text_ops.h"

namespace qv {
namespace {

// The address of an AF_INET6 answer; the zone as the caller wrote it, since the kernel only
// knows its index.
std::optional<IpAddress> FromSockaddr(const sockaddr_in6& from, std::string_view zone) {
  IpAddress address;
  address.family = IpFamily::V6;
  std::memcpy(address.v6.data(), &from.sin6_addr, 16);
  address.scopeId = from.sin6_scope_id;
  address.text = Ipv6Text(address.v6);
  if (!zone.empty()) address.text += "%" + std::string(zone);
  return address;
}

// getaddrinfo for AF_INET6 only: numeric (never a query) or a name.
std::optional<IpAddress> LookUp6(const std::string& name, bool numericOnly) {
  addrinfo hints{};
  hints.ai_family = AF_INET6;
  hints.ai_socktype = SOCK_RAW;
  hints.ai_flags = numericOnly ? AI_NUMERICHOST : 0;
  addrinfo* list = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0 || list == nullptr) {
    return std::nullopt;
  }
  const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(list, freeaddrinfo);
  const size_t percent = name.find('%');
  const std::string_view zone =
      numericOnly && percent != std::string::npos ? std::string_view(name).substr(percent + 1)
                                                  : std::string_view();
  return FromSockaddr(*reinterpret_cast<const sockaddr_in6*>(list->ai_addr), zone);
}

IpAddress FromIpv4(const Ipv4Address& v4) {
  IpAddress address;
  address.v4 = v4.address;
  address.text = v4.dotted;
  return address;
}

bool ParsesAsIpv6(const std::string& text) {
  in6_addr parsed;
  return inet_pton(AF_INET6, text.c_str(), &parsed) == 1;
}

}  // namespace

LiteralCheck CheckIpv6Literal(std::string_view host) {
  if (host.find(':') == std::string_view::npos) return LiteralCheck::NotIpv6;
  if (HoldsControlCharacter(host)) return LiteralCheck::Malformed;
  const std::string text(host);
  const size_t percent = text.find('%');
  if (!ParsesAsIpv6(text.substr(0, percent))) return LiteralCheck::Malformed;
  if (percent == std::string::npos) return LiteralCheck::Ipv6;
  const std::string zone = text.substr(percent + 1);
  if (zone.empty()) return LiteralCheck::Malformed;
  // getaddrinfo takes any number as a zone; only an interface that exists is one.
  char name[IF_NAMESIZE];
  if (zone.find_first_not_of("0123456789") == std::string::npos &&
      if_indextoname(unsigned(std::strtoul(zone.c_str(), nullptr, 10)), name) == nullptr) {
    return LiteralCheck::UnknownZone;
  }
  return LookUp6(text, true) ? LiteralCheck::Ipv6 : LiteralCheck::UnknownZone;
}

std::optional<IpAddress> ResolveAddress(std::string_view host, FamilyChoice choice,
                                        const WakeEvent* cancel) {
  // As ResolveIPv4: a control character (a pasted line break) is no part of a name, and a
  // resolver is never asked one.
  if (host.empty() || HoldsControlCharacter(host)) return std::nullopt;
  const std::string name(host);
  // A literal never goes to the resolver, whatever the family.
  if (CheckIpv6Literal(host) != LiteralCheck::NotIpv6) {
    if (choice == FamilyChoice::Ipv4Only) return std::nullopt;
    return LookUp6(name, true);
  }
  if (choice != FamilyChoice::Ipv6Only) {
    if (auto v4 = ResolveIPv4(host, cancel)) return FromIpv4(*v4);
    if (choice == FamilyChoice::Ipv4Only) return std::nullopt;
    if (cancel != nullptr && cancel->IsSet()) return std::nullopt;
  }
  // An IPv4 number is no IPv6 host.
  if (in_addr numeric{}; inet_aton(name.c_str(), &numeric) != 0) return std::nullopt;
  if (cancel == nullptr) return LookUp6(name, false);
  return LookUpUnlessCancelled([name] { return LookUp6(name, false); }, *cancel);
}

}  // namespace qv
