// Lookups in either family and IPv6 literals with their zones, over each platform's resolver.
#include <cstring>
#include <string>

#include "platform/cancellable_lookup.h"
#include "platform/resolve.h"
#include "platform/resolve_system.h"
#include "util/ipv6_text.h"
#include "util/text_ops.h"

namespace qv {
namespace {

IpAddress FromIpv4(const Ipv4Address& v4) {
  IpAddress address;
  address.v4 = v4.address;
  address.text = v4.dotted;
  return address;
}

}  // namespace

namespace resolve_system {

IpAddress Ipv6Answer(const uint8_t* bytes, uint32_t scopeId, const std::string& name,
                     bool numericOnly) {
  IpAddress address;
  address.family = IpFamily::V6;
  std::memcpy(address.v6.data(), bytes, 16);
  address.scopeId = scopeId;
  address.text = Ipv6Text(address.v6);
  const size_t percent = name.find('%');
  if (numericOnly && percent != std::string::npos) address.text += name.substr(percent);
  return address;
}

}  // namespace resolve_system

LiteralCheck CheckIpv6Literal(std::string_view host) {
  if (host.find(':') == std::string_view::npos) return LiteralCheck::NotIpv6;
  if (HoldsControlCharacter(host)) return LiteralCheck::Malformed;
  const std::string text(host);
  const size_t percent = text.find('%');
  if (!resolve_system::ParsesAsIpv6(text.substr(0, percent))) return LiteralCheck::Malformed;
  if (percent == std::string::npos) return LiteralCheck::Ipv6;
  const std::string zone = text.substr(percent + 1);
  if (zone.empty()) return LiteralCheck::Malformed;
  return resolve_system::CheckZone(text, zone);
}

std::optional<IpAddress> ResolveAddress(std::string_view host, FamilyChoice choice,
                                        const WakeEvent* cancel) {
  // As ResolveIPv4: a control character (a pasted line break) is no part of a name, and a
  // resolver is never asked one.
  if (host.empty() || HoldsControlCharacter(host)) return std::nullopt;
  const std::string name(host);
  // A literal never goes to the resolver, whatever the family; one that names no interface
  // as its zone is no address (getaddrinfo would take any number).
  if (const LiteralCheck literal = CheckIpv6Literal(host); literal != LiteralCheck::NotIpv6) {
    if (choice == FamilyChoice::Ipv4Only || literal != LiteralCheck::Ipv6) return std::nullopt;
    return resolve_system::LookUp6(name, true);
  }
  if (choice != FamilyChoice::Ipv6Only) {
    if (auto v4 = ResolveIPv4(host, cancel)) return FromIpv4(*v4);
    if (choice == FamilyChoice::Ipv4Only) return std::nullopt;
    if (cancel != nullptr && cancel->IsSet()) return std::nullopt;
  }
  // An IPv4 number is no IPv6 host.
  if (resolve_system::IsIpv4Number(name)) return std::nullopt;
  if (cancel == nullptr) return resolve_system::LookUp6(name, false);
  return LookUpUnlessCancelled([name] { return resolve_system::LookUp6(name, false); }, *cancel);
}

}  // namespace qv
