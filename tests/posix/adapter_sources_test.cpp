/*
 * Tests the parsers that read adapter facts from Linux text: default gateways from /proc/net/route
 * and /proc/net/ipv6_route, name servers from resolv.conf, and interface types from ARP link
 * types. Hex, Route and Route6 build route lines in the kernel's layout, so each test can mix
 * usable routes with skipped and malformed lines and compare the per-interface result with the few
 * that should win.
 */
#include "platform/posix/adapter_sources.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <net/if_arp.h>

#include <cstdio>

namespace qv {
namespace {

// An address as /proc/net/route prints it: its 32 bits read in host order, in hexadecimal.
std::string Hex(const char* dotted) {
  in_addr a{};
  inet_pton(AF_INET, dotted, &a);
  char text[9];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(a.s_addr));
  return text;
}

std::string Route(const char* iface, const char* destination, const char* gateway,
                  const char* flags, const char* mask) {
  return std::string(iface) + "\t" + Hex(destination) + "\t" + Hex(gateway) + "\t" + flags +
         "\t0\t0\t0\t" + Hex(mask) + "\t0\t0\t0\n";
}

// A line of /proc/net/ipv6_route: destination, its length, source, its length, next hop,
// metric, reference count, use, flags, interface.
std::string Route6(const char* destination, const char* length, const char* nextHop,
                   const char* flags, const char* iface) {
  // The source prefix is all zeros with length 00, and the metric, reference count and use are
  // fixed; only the destination, its length, the next hop, the flags and the interface vary.
  return std::string(destination) + " " + length + " 00000000000000000000000000000000 00 " +
         nextHop + " 00000400 00000001 00000000 " + flags + "     " + iface + "\n";
}

TEST(AdapterSources, FirstUsableIpv6DefaultRouterPerInterface) {
  const std::string any = "00000000000000000000000000000000";
  const std::string table =
      Route6("fd770000000000000000000000000000", "40", any.c_str(), "00000001", "eth0") +
      Route6(any.c_str(), "00", "fd770000000000000000000000000001", "00000003", "eth0") +
      Route6(any.c_str(), "00", "fd770000000000000000000000000009", "00000003", "eth0") +  // later
      Route6(any.c_str(), "00", "fe800000000000000203040506070809", "00450003", "wlan0") +
      Route6(any.c_str(), "00", "fd770001000000000000000000000001", "00000002", "eth1") +  // down
      Route6(any.c_str(), "00", any.c_str(), "00200001", "lo") +  // reject route: no next hop
      Route6("20010db8000000000000000000000000", "20", "fd770000000000000000000000000001",
             "00000003", "eth2") +  // not a default route
      "nonsense line\n" + Route6(any.c_str(), "00", "fd77", "00000003", "eth3");
  // eth0 keeps its first default router, not the later ::9, and the link-local router gets its
  // interface as a scope suffix; the route without the up flag, the reject route, the /32 route,
  // the nonsense line and the short next hop all drop out.
  const std::map<std::string, std::string> expected = {
      {"eth0", "fd77::1"}, {"wlan0", "fe80::203:405:607:809%wlan0"}};
  EXPECT_EQ(DefaultIpv6GatewaysOf(table), expected);
  EXPECT_TRUE(DefaultIpv6GatewaysOf("").empty());
}

TEST(AdapterSources, FirstUsableDefaultRoutePerInterface) {
  const std::string table =
      "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n" +
      Route("eth0", "192.0.2.0", "0.0.0.0", "0001", "255.255.255.0") +
      Route("eth0", "10.0.0.0", "192.0.2.9", "0003", "255.0.0.0") +  // not a default route
      Route("eth0", "0.0.0.0", "192.0.2.1", "0003", "0.0.0.0") +
      Route("eth0", "0.0.0.0", "192.0.2.2", "0003", "0.0.0.0") +  // a later one: ignored
      Route("wlan0", "0.0.0.0", "10.1.0.1", "0002", "0.0.0.0") +  // not up
      Route("tun0", "0.0.0.0", "0.0.0.0", "0001", "0.0.0.0") +    // no gateway
      Route("eth1", "0.0.0.0", "198.51.100.1", "0003", "0.0.0.0") + "eth2\tnonsense\n";
  const std::map<std::string, std::string> expected = {{"eth0", "192.0.2.1"},
                                                       {"eth1", "198.51.100.1"}};
  EXPECT_EQ(DefaultGatewaysOf(table), expected);
  EXPECT_TRUE(DefaultGatewaysOf("Iface\tDestination\tGateway\n").empty());
  EXPECT_TRUE(DefaultGatewaysOf("").empty());
}

TEST(AdapterSources, Ipv4NameServersInOrder) {
  const char* conf =
      "# nameserver 192.0.2.99\n"
      "search example.test\n"
      "nameserver 2001:db8::1\n"
      "nameserver\t127.0.0.53\n"
      "nameserver 10.0.0.1 # the router\n"
      "options timeout:1\n"
      "nameserver 10.0.0.2\n"
      "nameserverx 10.0.0.3\n"
      "nameserver not-an-address\n";
  // Kept in file order: the tab-separated entry and the one with a trailing comment; dropped: the
  // commented line, the IPv6 server, nameserverx and the invalid address.
  const std::vector<std::string> expected = {"127.0.0.53", "10.0.0.1", "10.0.0.2"};
  EXPECT_EQ(NameServersOf(conf), expected);
  EXPECT_TRUE(NameServersOf("").empty());
}

TEST(AdapterSources, LinkTypesAsWindowsNumbersThem) {
  struct Case {
    uint16_t linkType;
    bool wireless;
    int32_t type;
  };
  // An Ethernet link marked wireless gets the same number as an 802.11 link; link types without a
  // mapping, here NONE and INFINIBAND, fall back to 1.
  const Case cases[] = {
      {ARPHRD_ETHER, false, 6},    {ARPHRD_ETHER, true, 71},      {ARPHRD_LOOPBACK, false, 24},
      {ARPHRD_PPP, false, 23},     {ARPHRD_IEEE80211, false, 71}, {ARPHRD_SLIP, false, 28},
      {ARPHRD_TUNNEL, false, 131}, {ARPHRD_NONE, false, 1},       {ARPHRD_INFINIBAND, false, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InterfaceTypeOf(c.linkType, c.wireless), c.type) << c.linkType;
  }
}

}  // namespace
}  // namespace qv
