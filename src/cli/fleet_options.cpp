/*
 * Parses a --metrics-listen value into host and port, and keeps the default host when the text has
 * no colon.
 */
#include "cli/fleet_options.h"

#include <charconv>

namespace qv::cli {

std::optional<ListenAddress> ParseListenAddress(std::string_view text) {
  ListenAddress address;
  std::string_view port = text;
  // The last colon splits host from port, so "[::1]:9100" gives host ::1 and port 9100, while
  // "::1:9100" is refused because its host part still holds a colon.
  const size_t colon = text.rfind(':');
  if (colon != std::string_view::npos) {
    std::string_view host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
      host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string_view::npos) {
      return std::nullopt;  // an IPv6 address needs its brackets
    }
    if (host.empty()) return std::nullopt;
    address.host = std::string(host);
    port = text.substr(colon + 1);
  }
  unsigned value = 0;
  const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
  // from_chars must take the whole port text, so "80x", an empty port or 70000 all fail, and so
  // does 0.
  if (error != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535) {
    return std::nullopt;
  }
  address.port = static_cast<uint16_t>(value);
  return address;
}

}  // namespace qv::cli
