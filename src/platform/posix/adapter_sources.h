// Readers of the Linux files that the adapter scan draws on, kept apart from the file access
// so that their rules can be tested on fixed texts.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Interface name -> dotted address of its first default route's gateway, from the text of
// /proc/net/route (the main routing table in kernel order). Routes that are down or have no
// gateway do not count.
std::map<std::string, std::string> DefaultGatewaysOf(std::string_view procNetRoute);

// Interface name -> IPv6 text of its first default router, from the text of
// /proc/net/ipv6_route (in kernel order); a link-local router gets "%" and the interface
// name as its zone. Routes without a next hop or not up do not count.
std::map<std::string, std::string> DefaultIpv6GatewaysOf(std::string_view procNetIpv6Route);

// The IPv4 "nameserver" addresses of a resolv.conf text, in order; IPv6 servers are left out
// because the adapter record holds IPv4 texts only.
std::vector<std::string> NameServersOf(std::string_view resolvConf);

// The interface type number (as Windows numbers them) of a Linux link type (ARPHRD_*), an
// ethernet link being wireless when the kernel lists it as such.
int32_t InterfaceTypeOf(uint16_t linkType, bool wireless);

}  // namespace qv
