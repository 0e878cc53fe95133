#include "platform/adapters.h"

// clang-format off
#include <winsock2.h>
#include <iphlpapi.h>
#include <mprapi.h>
// clang-format on

#include <algorithm>
#include <array>
#include <cstddef>
#include <cwchar>
#include <string_view>
#include <vector>

#include "util/adapter_text.h"
#include "util/conversions.h"

namespace qv {

namespace {

// The local router configuration, which knows the connections' friendly names. Wine does not
// support it: the connect fails (50) and leaves the handle null, and MprConfigGetFriendlyName
// is a stub that ends the process, so it may only be called with a handle.
class RouterConfig {
 public:
  RouterConfig() { MprConfigServerConnect(nullptr, &handle_); }
  RouterConfig(const RouterConfig&) = delete;
  RouterConfig& operator=(const RouterConfig&) = delete;
  ~RouterConfig() {
    if (handle_ != nullptr) MprConfigServerDisconnect(handle_);
  }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

// Interface and adapter names come in the OEM code page, not the ANSI one of the program's
// other texts.
std::string WideToOemText(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int needed =
      WideCharToMultiByte(CP_OEMCP, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string text(static_cast<size_t>(needed), '\0');
  WideCharToMultiByte(CP_OEMCP, 0, wide.data(), size, text.data(), needed, nullptr, nullptr);
  return BytesToText(text);
}

std::wstring_view BoundedWide(const wchar_t* text, size_t capacity) {
  return {text, wcsnlen(text, capacity)};
}

std::string FriendlyNameLookup(const RouterConfig& config, const wchar_t* deviceName) {
  if (config.get() == nullptr) return {};
  // 256 zeroed bytes offered as 255, plus a zero character the call cannot reach, so the
  // answer always ends within the buffer.
  std::array<wchar_t, 129> buffer{};
  MprConfigGetFriendlyName(config.get(), const_cast<wchar_t*>(deviceName), buffer.data(), 255);
  return WideToOemText(BoundedWide(buffer.data(), buffer.size()));
}

std::vector<InterfaceNameEntry> ListInterfaceNames() {
  const RouterConfig config;
  ULONG size = 0;
  if (GetInterfaceInfo(nullptr, &size) != ERROR_INSUFFICIENT_BUFFER) return {};
  std::vector<char> buffer(size);
  GetInterfaceInfo(reinterpret_cast<IP_INTERFACE_INFO*>(buffer.data()), &size);
  const auto* info = reinterpret_cast<const IP_INTERFACE_INFO*>(buffer.data());
  // A zeroed buffer reads as no entries when the second call failed; never read past it.
  const size_t room =
      (buffer.size() - offsetof(IP_INTERFACE_INFO, Adapter)) / sizeof(IP_ADAPTER_INDEX_MAP);
  const size_t count = std::min(room, static_cast<size_t>(std::max<LONG>(info->NumAdapters, 0)));
  std::vector<InterfaceNameEntry> table;
  for (size_t i = 0; i < count; ++i) {
    const IP_ADAPTER_INDEX_MAP& entry = info->Adapter[i];
    // The name field may fill all its characters; copy it so it ends in a zero.
    const std::wstring deviceName(BoundedWide(entry.Name, MAX_ADAPTER_NAME));
    InterfaceNameEntry row;
    row.index = entry.Index;
    row.deviceName = WideToOemText(deviceName);
    row.friendlyName = FriendlyNameLookup(config, deviceName.c_str());
    row.adapterKey = AdapterKeyOf(row.deviceName);
    table.push_back(std::move(row));
  }
  return table;
}

template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return BytesToText(std::string_view(field, N));
}

struct DnsServers {
  std::string dns1, dns2;  // empty when the adapter has fewer servers or the query failed
};

DnsServers ReadDnsServers(DWORD interfaceIndex) {
  DnsServers servers;
  ULONG size = 0;
  if (GetPerAdapterInfo(interfaceIndex, nullptr, &size) != ERROR_BUFFER_OVERFLOW) return servers;
  std::vector<char> buffer(size);
  auto* info = reinterpret_cast<IP_PER_ADAPTER_INFO*>(buffer.data());
  if (GetPerAdapterInfo(interfaceIndex, info, &size) != ERROR_SUCCESS) return servers;
  // The first entry is part of the record (its text is empty without servers); later
  // servers hang off its link.
  const IP_ADDR_STRING& first = info->DnsServerList;
  servers.dns1 = FieldText(first.IpAddress.String);
  if (first.Next != nullptr) servers.dns2 = FieldText(first.Next->IpAddress.String);
  return servers;
}

AdapterInfo AdapterOf(const IP_ADAPTER_INFO& record, const std::vector<InterfaceNameEntry>& names) {
  AdapterInfo adapter;
  adapter.name = FieldText(record.AdapterName);
  adapter.description = FieldText(record.Description);
  adapter.type = static_cast<int32_t>(record.Type);
  adapter.typeText = AdapterTypeText(adapter.type);
  adapter.mac =
      MacText(record.Address, std::min<size_t>(record.AddressLength, MAX_ADAPTER_ADDRESS_LENGTH));
  adapter.ip = FieldText(record.IpAddressList.IpAddress.String);
  adapter.mask = FieldText(record.IpAddressList.IpMask.String);
  adapter.gateway = FieldText(record.GatewayList.IpAddress.String);
  const DnsServers dns = ReadDnsServers(record.Index);
  adapter.dns1 = dns.dns1;
  adapter.dns2 = dns.dns2;
  adapter.friendlyName = FriendlyNameOf(names, adapter.name);
  adapter.dhcpEnabled = record.DhcpEnabled == 1;
  return adapter;
}

}  // namespace

std::vector<AdapterInfo> ScanAdapters() {
  const std::vector<InterfaceNameEntry> names = ListInterfaceNames();
  ULONG size = 0;
  if (GetAdaptersInfo(nullptr, &size) != ERROR_BUFFER_OVERFLOW) return {};
  std::vector<char> buffer(size);
  auto* first = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
  if (GetAdaptersInfo(first, &size) != ERROR_SUCCESS) return {};
  std::vector<AdapterInfo> adapters;
  for (const IP_ADAPTER_INFO* record = first; record != nullptr; record = record->Next) {
    adapters.push_back(AdapterOf(*record, names));
  }
  return adapters;
}

}  // namespace qv
