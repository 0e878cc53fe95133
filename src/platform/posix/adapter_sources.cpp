#include "platform/posix/adapter_sources.h"

#include <arpa/inet.h>
#include <net/if_arp.h>
#include <net/route.h>

#include <cstdlib>
#include <sstream>

namespace qv {

namespace {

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
  if (hex.empty() || *end != '\0' || value > 0xFFFFFFFFul) return false;
  address.s_addr = static_cast<in_addr_t>(value);
  return true;
}

std::string DottedText(in_addr address) {
  char text[INET_ADDRSTRLEN] = "";
  inet_ntop(AF_INET, &address, text, sizeof text);
  return text;
}

}  // namespace

std::map<std::string, std::string> DefaultGatewaysOf(std::string_view procNetRoute) {
  // Columns: Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT
  std::map<std::string, std::string> gateways;
  std::istringstream in{std::string(procNetRoute)};
  std::string line;
  std::getline(in, line);  // the heading
  while (std::getline(in, line)) {
    const std::vector<std::string> w = Words(line);
    in_addr destination{}, gateway{}, mask{};
    if (w.size() < 8 || !HexAddress(w[1], destination) || !HexAddress(w[2], gateway) ||
        !HexAddress(w[7], mask)) {
      continue;
    }
    const unsigned long flags = std::strtoul(w[3].c_str(), nullptr, 16);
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
    if (w.size() >= 2 && w[0] == "nameserver" && inet_pton(AF_INET, w[1].c_str(), &address) == 1) {
      servers.push_back(DottedText(address));
    }
  }
  return servers;
}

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
