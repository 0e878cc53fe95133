// The machine's network adapters, as the gateway-candidate list needs them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// One adapter. Texts are in the program's code page (GBK); address texts are dotted IPv4.
struct AdapterInfo {
  std::string name;          // the system's adapter name (Windows: its GUID text)
  std::string description;   // shown in the candidate item
  std::string friendlyName;  // the connection's name; empty when unknown
  int32_t type = 0;          // interface type number (6 ethernet, 24 loopback, 71 wireless)
  std::string typeText;      // AdapterTypeText(type)
  std::string mac;           // MacText of the hardware address
  std::string ip;            // first IPv4 address
  std::string mask;          // its mask
  std::string gateway;       // first default gateway, as the system reports it ("0.0.0.0": none)
  std::string dns1;          // first DNS server; empty when there is none
  std::string dns2;          // second DNS server; empty when there is none
  bool dhcpEnabled = false;
};

// Every adapter in the order the system reports them; empty when the system's adapter list
// cannot be read. No failure is reported beyond that.
std::vector<AdapterInfo> ScanAdapters();

// An IPv6 default router of one adapter. The adapter record above holds IPv4 texts only, so
// these come from a scan of their own.
struct Ipv6Gateway {
  std::string description;  // the adapter's, as AdapterInfo::description gives it (GBK)
  std::string gateway;      // IPv6 text; a link-local router with its zone ("fe80::1%eth0")
};

// The first IPv6 default router of each adapter that has one, in the system's adapter order;
// empty when there are none or they cannot be read.
std::vector<Ipv6Gateway> ScanIpv6Gateways();

}  // namespace qv
