// Lookups in either family, IPv6 literals with their zones (a zone is an interface number
// here: Windows names interfaces by index in an address text).
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
// clang-format on

#include <cstring>
#include <memory>
#include <string>

#include "platform/cancellable_lookup.h"
#include "platform/resolve.h"
#include "util/ipv6_text.h"
#include "util/text_ops.h"

namespace qv {
namespace {

class Winsock {
 public:
  Winsock() {
    WSADATA data;
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }
  Winsock(const Winsock&) = delete;
  Winsock& operator=(const Winsock&) = delete;
  ~Winsock() {
    if (started_) WSACleanup();
  }
  bool started() const { return started_; }

 private:
  bool started_ = false;
};

std::optional<IpAddress> LookUp6(const std::string& name, bool numericOnly) {
  const Winsock winsock;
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
  IpAddress address;
  address.family = IpFamily::V6;
  std::memcpy(address.v6.data(), &from.sin6_addr, 16);
  address.scopeId = from.sin6_scope_id;
  address.text = Ipv6Text(address.v6);
  const size_t percent = name.find('%');
  if (numericOnly && percent != std::string::npos) address.text += name.substr(percent);
  return address;
}

bool IsIpv4Number(const std::string& name) {
  const Winsock winsock;
  return winsock.started() &&
         (inet_addr(name.c_str()) != INADDR_NONE || name == "255.255.255.255");
}

}  // namespace

LiteralCheck CheckIpv6Literal(std::string_view host) {
  if (host.find(':') == std::string_view::npos) return LiteralCheck::NotIpv6;
  if (HoldsControlCharacter(host)) return LiteralCheck::Malformed;
  const std::string text(host);
  const size_t percent = text.find('%');
  if (!LookUp6(text.substr(0, percent), true)) return LiteralCheck::Malformed;
  if (percent == std::string::npos) return LiteralCheck::Ipv6;
  const std::string zone = text.substr(percent + 1);
  if (zone.empty()) return LiteralCheck::Malformed;
  if (zone.find_first_not_of("0123456789") != std::string::npos) {
    return LiteralCheck::UnknownZone;
  }
  // getaddrinfo takes any number; only an interface that exists is a zone.
  const unsigned long index = std::strtoul(zone.c_str(), nullptr, 10);
  return index != 0 && if_indextoname(index, std::string(IF_NAMESIZE, '\0').data()) != nullptr
             ? LiteralCheck::Ipv6
             : LiteralCheck::UnknownZone;
}

std::optional<IpAddress> ResolveAddress(std::string_view host, FamilyChoice choice,
                                        const WakeEvent* cancel) {
  // As ResolveIPv4: a control character (a pasted line break) is no part of a name, and a
  // resolver is never asked one.
  if (host.empty() || HoldsControlCharacter(host)) return std::nullopt;
  const std::string name(host);
  if (const LiteralCheck literal = CheckIpv6Literal(host); literal != LiteralCheck::NotIpv6) {
    if (choice == FamilyChoice::Ipv4Only || literal != LiteralCheck::Ipv6) return std::nullopt;
    return LookUp6(name, true);
  }
  if (choice != FamilyChoice::Ipv6Only) {
    if (auto v4 = ResolveIPv4(host, cancel)) {
      IpAddress address;
      address.v4 = v4->address;
      address.text = v4->dotted;
      return address;
    }
    if (choice == FamilyChoice::Ipv4Only) return std::nullopt;
    if (cancel != nullptr && cancel->IsSet()) return std::nullopt;
  }
  if (IsIpv4Number(name)) return std::nullopt;
  if (cancel == nullptr) return LookUp6(name, false);
  return LookUpUnlessCancelled([name] { return LookUp6(name, false); }, *cancel);
}

}  // namespace qv
