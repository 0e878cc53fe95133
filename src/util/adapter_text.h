// Texts of the gateway-candidate scan that do not depend on the system that was asked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The name of an interface type number: 6 "ETHERNET", 71 "IEEE80211", ...; any type without
// a name is its number in decimal ("131").
std::string AdapterTypeText(int32_t type);

// The first `length` bytes of a hardware address as two upper-case hexadecimal digits each,
// joined with "-": 00-1A-2B-3C-4D-5E. A length of 0 gives an empty text.
std::string MacText(const uint8_t* bytes, size_t length);

// An interface device name from its first "{" to its end (the adapter's GUID text, which is
// what the adapter list calls its name); the whole device name when it holds no "{".
std::string AdapterKeyOf(std::string_view deviceName);

// One interface of the friendly-name table that the Windows scan builds.
struct InterfaceNameEntry {
  uint32_t index = 0;
  std::string deviceName;    // OEM code page
  std::string friendlyName;  // OEM code page; empty when the lookup gave nothing
  std::string adapterKey;    // AdapterKeyOf(deviceName)
};

// The friendlyName of the first entry whose adapterKey equals `adapterName` exactly
// (case-sensitive, whole text); empty when none does.
std::string FriendlyNameOf(const std::vector<InterfaceNameEntry>& table,
                           std::string_view adapterName);

}  // namespace qv
