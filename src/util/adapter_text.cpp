/*
 * Turns network-interface data into display text: interface type numbers into names, hardware
 * address bytes into hyphen-joined hexadecimal, device names into adapter keys, and adapter keys
 * into friendly names found in a table that callers pass in.
 */
#include "util/adapter_text.h"

#include "util/conversions.h"

namespace qv {

std::string AdapterTypeText(int32_t type) {
  switch (type) {
    case 1:
      return "OTHER";
    case 6:
      return "ETHERNET";
    case 9:
      return "TOKENRING";
    case 15:
      return "FDDI";
    case 23:
      return "PPP";
    case 24:
      return "LOOPBACK";
    case 28:
      return "SLIP";
    case 71:
      return "IEEE80211";
    default:
      // Unnamed numbers fall back to their decimal text, so 131 gives "131".
      return IntText(type);
  }
}

std::string MacText(const uint8_t* bytes, size_t length) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (size_t i = 0; i < length; ++i) {
    if (i > 0) text += '-';
    // The high nibble is written first, so byte 0x1A becomes "1A".
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
  }
  return text;
}

std::string AdapterKeyOf(std::string_view deviceName) {
  const size_t brace = deviceName.find('{');
  // The result keeps the brace itself, so "X_{12}" gives "{12}".
  return std::string(brace == std::string_view::npos ? deviceName : deviceName.substr(brace));
}

std::string FriendlyNameOf(const std::vector<InterfaceNameEntry>& table,
                           std::string_view adapterName) {
  for (const InterfaceNameEntry& entry : table) {
    // The first match wins, so a later entry with the same key is never reached.
    if (entry.adapterKey == adapterName) return entry.friendlyName;
  }
  return {};
}

}  // namespace qv
