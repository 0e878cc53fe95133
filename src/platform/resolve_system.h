// What each platform's resolver gives for IPv6; ResolveAddress and CheckIpv6Literal
// (resolve_address.cpp) are written once over it. For the platform's own files only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ip_address.h"
#include "platform/resolve.h"

namespace qv::resolve_system {

// The first AF_INET6 address getaddrinfo gives for `name`: numeric only (never a query, the
// zone kept as given in the text) or a name.
std::optional<IpAddress> LookUp6(const std::string& name, bool numericOnly);

// The address of an AF_INET6 answer to LookUp6(name, numericOnly) from its 16 bytes and scope
// id; a numeric name's zone as the caller wrote it, since the system only knows its index.
IpAddress Ipv6Answer(const uint8_t* bytes, uint32_t scopeId, const std::string& name,
                     bool numericOnly);

// Whether `text` (without a zone) is an IPv6 address.
bool ParsesAsIpv6(const std::string& text);

// Ipv6 when `zone` (not empty) names an interface of this system for the address `text`
// (written with the zone), else UnknownZone.
LiteralCheck CheckZone(const std::string& text, const std::string& zone);

// Whether the resolver reads `name` as an IPv4 number ("127.1" too).
bool IsIpv4Number(const std::string& name);

}  // namespace qv::resolve_system
