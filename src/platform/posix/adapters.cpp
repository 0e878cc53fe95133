#include "platform/adapters.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "platform/posix/adapter_sources.h"
#include "platform/text_encoding.h"
#include "util/adapter_text.h"

namespace qv {

namespace {

// What getifaddrs tells about one interface.
struct Link {
  std::string name;  // UTF-8, as the kernel has it
  uint16_t type = 0;
  std::string mac;
  std::string ip = "0.0.0.0";  // what the Windows scan shows for an adapter without IPv4
  std::string mask = "0.0.0.0";
  bool hasIpv4 = false;
};

std::string FileText(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string DottedText(const sockaddr* address) {
  char text[INET_ADDRSTRLEN] = "0.0.0.0";
  if (address != nullptr && address->sa_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  }
  return text;
}

// Every interface, keyed (and so ordered) by its index, with its first IPv4 address.
std::map<int, Link> LinksByIndex(const ifaddrs* list) {
  std::map<int, Link> links;
  std::map<std::string, int> indexOfName;
  for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_PACKET) continue;
    const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
    Link& link = links[ll->sll_ifindex];
    link.name = a->ifa_name;
    link.type = ll->sll_hatype;
    link.mac = MacText(ll->sll_addr, std::min<size_t>(ll->sll_halen, sizeof ll->sll_addr));
    indexOfName[link.name] = ll->sll_ifindex;
  }
  for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) continue;
    const auto found = indexOfName.find(a->ifa_name);
    if (found == indexOfName.end()) continue;
    Link& link = links[found->second];
    if (link.hasIpv4) continue;  // the first address only, as the adapter list shows it
    link.hasIpv4 = true;
    link.ip = DottedText(a->ifa_addr);
    link.mask = DottedText(a->ifa_netmask);
  }
  return links;
}

bool IsWireless(const std::string& name) {
  return access(("/sys/class/net/" + name + "/wireless").c_str(), F_OK) == 0;
}

}  // namespace

// The Linux counterpart of the Windows adapter list: every interface but loopback (which
// Windows leaves out of that list too), the gateway of its default route or "0.0.0.0", and
// the system's resolver addresses, which Linux keeps for the machine rather than per link.
std::vector<AdapterInfo> ScanAdapters() {
  ifaddrs* raw = nullptr;
  if (getifaddrs(&raw) != 0) return {};
  const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> list(raw, freeifaddrs);
  const std::map<std::string, std::string> gateways =
      DefaultGatewaysOf(FileText("/proc/net/route"));
  const std::vector<std::string> dns = NameServersOf(FileText("/etc/resolv.conf"));

  std::vector<AdapterInfo> adapters;
  for (const auto& [index, link] : LinksByIndex(list.get())) {
    if (link.type == ARPHRD_LOOPBACK) continue;
    AdapterInfo adapter;
    adapter.name = adapter.description = Utf8ToGbk(link.name);
    adapter.type = InterfaceTypeOf(link.type, IsWireless(link.name));
    adapter.typeText = AdapterTypeText(adapter.type);
    adapter.mac = link.mac;
    adapter.ip = link.ip;
    adapter.mask = link.mask;
    const auto gateway = gateways.find(link.name);
    adapter.gateway = gateway == gateways.end() ? "0.0.0.0" : gateway->second;
    if (!dns.empty()) adapter.dns1 = dns[0];
    if (dns.size() > 1) adapter.dns2 = dns[1];
    adapters.push_back(std::move(adapter));
  }
  return adapters;
}

// In the adapter list's order (interface index), the interfaces with an IPv6 default router.
std::vector<Ipv6Gateway> ScanIpv6Gateways() {
  ifaddrs* raw = nullptr;
  if (getifaddrs(&raw) != 0) return {};
  const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> list(raw, freeifaddrs);
  const std::map<std::string, std::string> gateways =
      DefaultIpv6GatewaysOf(FileText("/proc/net/ipv6_route"));
  std::vector<Ipv6Gateway> found;
  for (const auto& [index, link] : LinksByIndex(list.get())) {
    if (link.type == ARPHRD_LOOPBACK) continue;
    const auto gateway = gateways.find(link.name);
    if (gateway == gateways.end()) continue;
    found.push_back({Utf8ToGbk(link.name), Utf8ToGbk(gateway->second)});
  }
  return found;
}

}  // namespace qv
