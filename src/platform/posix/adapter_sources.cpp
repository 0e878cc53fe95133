/*
 * Turns the texts of the Linux routing tables and of resolv.conf into the maps and lists the
 * adapter scan needs, and maps kernel link types to interface type numbers. Every reader works on
 * a text it is given and opens no file. Each one splits lines into blank-separated words and skips
 * any line whose columns are too few or do not parse.
 */
#include "platform/posix/adapter_sources.h"

#include <arpa/inet.h>
#include <net/if_arp.h>
#include <net/route.h>

#include <array>
#include <cstdlib>
#include <sstream>

#include "util/ipv6_text.h"

namespace qv {

namespace {

// Splits on runs of blanks, so an empty or blank line gives no words and the callers' column-count
// checks skip it.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// /proc/net/route prints each address as the hexadecimal of its 32 bits read in host order,
// so reading it back the same way gives the bytes in network order again.
bool HexAddress(const std::string& hex, in_addr& address) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(hex.c_str(), &end, 16);
  // strtoul on an empty string leaves `end` at its start, which points at '\0', so the empty case
  // needs its own test; the upper bound matters where unsigned long is 64 bits.
  if (hex.empty() || *end != '\0' || value > 0xFFFFFFFFul) return false;
  address.s_addr = static_cast<in_addr_t>(value);
  return true;
}

std::string DottedText(in_addr address) {
  char text[INET_ADDRSTRLEN] = "";
  inet_ntop(AF_INET, &address, text, sizeof text);
  return text;
}

// 32 hexadecimal digits, the address's bytes in network order.
bool HexAddress6(const std::string& hex, std::array<uint8_t, 16>& address) {
  // Requiring exactly 32 hex digits means every two-digit slice below parses in full, with no
  // sign, blank or "0x" to stop it early.
  if (hex.size() != 32 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    return false;
  }
  for (size_t i = 0; i < 16; ++i) {
    address[i] = uint8_t(std::strtoul(hex.substr(2 * i, 2).c_str(), nullptr, 16));
  }
  return true;
}

}  // namespace

std::map<std::string, std::string> DefaultIpv6GatewaysOf(std::string_view procNetIpv6Route) {
  // Columns, no heading: destination prefix-length source prefix-length next-hop metric
  // refcount use flags interface
  std::map<std::string, std::string> gateways;
  std::istringstream in{std::string(procNetIpv6Route)};
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> w = Words(line);
    std::array<uint8_t, 16> destination{}, nextHop{};
    if (w.size() < 10 || !HexAddress6(w[0], destination) || !HexAddress6(w[4], nextHop)) {
      continue;
    }
    const unsigned long flags = std::strtoul(w[8].c_str(), nullptr, 16);
    // The prefix length is hexadecimal, so "00" means ::/0.
    const bool isDefault = destination == std::array<uint8_t, 16>{} && w[1] == "00";
    if (!isDefault || !(flags & RTF_UP) || !(flags & RTF_GATEWAY) ||
        nextHop == std::array<uint8_t, 16>{}) {
      continue;
    }
    // fe80::/10 test: for fe80::1 the second byte is 0x80, and 0x80 & 0xc0 is 0x80.
    const bool linkLocal = nextHop[0] == 0xfe && (nextHop[1] & 0xc0) == 0x80;
    // emplace does not replace an existing key, so the first qualifying route per interface in the
    // table's order wins, e.g. "fe80::1%eth0".
    gateways.emplace(w[9], Ipv6Text(nextHop) + (linkLocal ? "%" + w[9] : ""));
  }
  return gateways;
}

std::map<std::string, std::string> DefaultGatewaysOf(std::string_view procNetRoute) {
  // Columns: Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT
  std::map<std::string, std::string> gateways;
  std::istringstream in{std::string(procNetRoute)};
  std::string line;
  // Skipped without a check, so a text that lacks the heading loses its first route.
  std::getline(in, line);  // the heading
  while (std::getline(in, line)) {
    const std::vector<std::string> w = Words(line);
    in_addr destination{}, gateway{}, mask{};
    if (w.size() < 8 || !HexAddress(w[1], destination) || !HexAddress(w[2], gateway) ||
        !HexAddress(w[7], mask)) {
      continue;
    }
    const unsigned long flags = std::strtoul(w[3].c_str(), nullptr, 16);
    // A default route has both destination and mask 0.0.0.0.
    const bool isDefault = destination.s_addr == 0 && mask.s_addr == 0;
    if (isDefault && (flags & RTF_UP) && (flags & RTF_GATEWAY) && gateway.s_addr != 0) {
      gateways.emplace(w[0], DottedText(gateway));  // keeps the first one
    }
  }
  return gateways;
}

std::vector<std::string> NameServersOf(std::string_view resolvConf) {
  std::vector<std::string> servers;
  std::istringstream in{std::string(resolvConf)};
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> w = Words(line);
    in_addr address{};
    // Only IPv4 literals pass inet_pton, so IPv6 and malformed entries are dropped and the rest
    // are re-rendered in dotted form.
    if (w.size() >= 2 && w[0] == "nameserver" && inet_pton(AF_INET, w[1].c_str(), &address) == 1) {
      servers.push_back(DottedText(address));
    }
  }
  return servers;
}

// An ethernet link that the caller reports as wireless gets 71, the same as the 802.11 types; any
// link type not listed here gets 1.
int32_t InterfaceTypeOf(uint16_t linkType, bool wireless) {
  switch (linkType) {
    case ARPHRD_ETHER:
      return wireless ? 71 : 6;
    case ARPHRD_LOOPBACK:
      return 24;
    case ARPHRD_PPP:
      return 23;
    case ARPHRD_IEEE80211:
    case ARPHRD_IEEE80211_PRISM:
    case ARPHRD_IEEE80211_RADIOTAP:
      return 71;
    case ARPHRD_SLIP:
      return 28;
    case ARPHRD_FDDI:
      return 15;
    case ARPHRD_IEEE802_TR:
      return 9;
    case ARPHRD_TUNNEL:
    case ARPHRD_TUNNEL6:
    case ARPHRD_SIT:
    case ARPHRD_IPGRE:
      return 131;  // IF_TYPE_TUNNEL
    default:
      return 1;
  }
}

}  // namespace qv
