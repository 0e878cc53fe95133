// The IPv6 default routers of the adapters: the adapters from GetAdaptersAddresses, in their
// order, and the routers from the IPv6 routing table (GetAdaptersInfo, which the adapter list
// reads, knows IPv4 only).
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
// clang-format on

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/adapters.h"
#include "util/ipv6_text.h"

namespace qv {
namespace {

// The adapter description as GetAdaptersInfo gives it: the ANSI code page.
std::string AnsiText(const wchar_t* wide) {
  if (wide == nullptr || *wide == L'\0') return {};
  const int needed = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (needed <= 1) return {};
  std::string text(size_t(needed), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide, -1, text.data(), needed, nullptr, nullptr);
  text.resize(size_t(needed) - 1);
  return text;
}

std::string RouterText(const std::array<uint8_t, 16>& bytes, NET_IFINDEX index) {
  const bool linkLocal = bytes[0] == 0xfe && (bytes[1] & 0xc0) == 0x80;
  std::string text = Ipv6Text(bytes);
  if (linkLocal) text.append("%").append(std::to_string(index));
  return text;
}

// Interface index -> its first IPv6 default router, from the routing table: Windows lists the
// same routers as the adapters' gateways, and Wine only here.
std::map<NET_IFINDEX, std::string> DefaultRouters() {
  std::map<NET_IFINDEX, std::string> routers;
  MIB_IPFORWARD_TABLE2* table = nullptr;
  if (GetIpForwardTable2(AF_INET6, &table) != NO_ERROR || table == nullptr) return routers;
  for (ULONG i = 0; i < table->NumEntries; ++i) {
    const MIB_IPFORWARD_ROW2& row = table->Table[i];
    if (row.DestinationPrefix.PrefixLength != 0 || row.NextHop.si_family != AF_INET6) continue;
    std::array<uint8_t, 16> bytes;
    std::memcpy(bytes.data(), &row.NextHop.Ipv6.sin6_addr, 16);
    if (bytes == std::array<uint8_t, 16>{}) continue;  // on-link: no router
    routers.emplace(row.InterfaceIndex, RouterText(bytes, row.InterfaceIndex));
  }
  FreeMibTable(table);
  return routers;
}

}  // namespace

std::vector<Ipv6Gateway> ScanIpv6Gateways() {
  constexpr ULONG kFlags = GAA_FLAG_INCLUDE_GATEWAYS | GAA_FLAG_SKIP_ANYCAST |
                           GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
  ULONG size = 16 * 1024;
  std::vector<uint64_t> buffer;
  ULONG result = ERROR_BUFFER_OVERFLOW;
  for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
    buffer.assign(size / sizeof(uint64_t) + 1, 0);
    result = GetAdaptersAddresses(AF_UNSPEC, kFlags, nullptr,
                                  reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
  }
  if (result != NO_ERROR) return {};
  const std::map<NET_IFINDEX, std::string> routers = DefaultRouters();
  std::vector<Ipv6Gateway> found;
  for (auto* a = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data()); a; a = a->Next) {
    if (a->IfType == IF_TYPE_SOFTWARE_LOOPBACK) continue;
    const auto router = routers.find(a->Ipv6IfIndex != 0 ? a->Ipv6IfIndex : a->IfIndex);
    if (router != routers.end()) found.push_back({AnsiText(a->Description), router->second});
  }
  return found;
}

}  // namespace qv
