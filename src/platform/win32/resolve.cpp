#include "platform/resolve.h"

#include <winsock2.h>

#include <cstring>

namespace qv {

namespace {

// gethostbyname works only between WSAStartup and WSACleanup.
class WinsockSession {
 public:
  WinsockSession() {
    WSADATA data;
    started_ = WSAStartup(MAKEWORD(2, 0), &data) == 0;
  }
  WinsockSession(const WinsockSession&) = delete;
  WinsockSession& operator=(const WinsockSession&) = delete;
  ~WinsockSession() {
    if (started_) WSACleanup();
  }
  bool started() const { return started_; }

 private:
  bool started_ = false;
};

}  // namespace

// The Windows edition's lookup is not cut short by `cancel` yet: gethostbyname has no way to
// be interrupted.
std::optional<Ipv4Address> ResolveIPv4(std::string_view host, const WakeEvent*) {
  // An empty name would give the local host's own entry; a NUL would cut the name short.
  if (host.empty() || host.find('\0') != std::string_view::npos) return std::nullopt;
  WinsockSession winsock;
  if (!winsock.started()) return std::nullopt;
  const std::string name(host);
  const hostent* entry = gethostbyname(name.c_str());  // the text is in the ANSI code page
  if (entry == nullptr || entry->h_addrtype != AF_INET || entry->h_length != 4 ||
      entry->h_addr_list[0] == nullptr) {
    return std::nullopt;
  }
  in_addr first;
  std::memcpy(&first, entry->h_addr_list[0], sizeof first);
  return Ipv4Address{first.s_addr, inet_ntoa(first)};
}

}  // namespace qv
