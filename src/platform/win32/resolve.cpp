#include "platform/resolve.h"

// winsock2.h brings windows.h and must come first.
#include <winsock2.h>

#include <cstring>

#include "platform/cancellable_lookup.h"
#include "platform/win32/winsock_session.h"
#include "util/text_ops.h"

namespace qv {

namespace {

// The whole answer copied out of gethostbyname's per-thread entry.
std::optional<Ipv4Address> LookUp(const std::string& name) {
  const WinsockSession winsock;
  if (!winsock.started()) return std::nullopt;
  const hostent* entry = gethostbyname(name.c_str());  // the text is in the ANSI code page
  if (entry == nullptr || entry->h_addrtype != AF_INET || entry->h_length != 4 ||
      entry->h_addr_list[0] == nullptr) {
    return std::nullopt;
  }
  in_addr first;
  std::memcpy(&first, entry->h_addr_list[0], sizeof first);
  return Ipv4Address{first.s_addr, inet_ntoa(first)};
}

// Dotted numbers in every form inet_addr takes ("127.1" too) need no resolver and no thread;
// gethostbyname reads them the same way.
std::optional<Ipv4Address> Numeric(const std::string& name) {
  const WinsockSession winsock;
  if (!winsock.started()) return std::nullopt;
  const unsigned long address = inet_addr(name.c_str());
  if (address == INADDR_NONE && name != "255.255.255.255") return std::nullopt;
  in_addr numeric;
  numeric.s_addr = address;
  return Ipv4Address{address, inet_ntoa(numeric)};
}

}  // namespace

// gethostbyname cannot be interrupted: a cancellable lookup runs on a thread of its own.
std::optional<Ipv4Address> ResolveIPv4(std::string_view host, const WakeEvent* cancel) {
  // An empty name would give the local host's own entry; a NUL would cut the name short. A
  // line break or another control character is no part of a name: the number reader stops
  // at it and takes what comes before ("127.0.0.1\r\n..."), a resolver would be asked the
  // junk.
  if (host.empty() || HoldsControlCharacter(host)) return std::nullopt;
  const std::string name(host);
  if (auto numeric = Numeric(name)) return numeric;
  if (cancel == nullptr) return LookUp(name);
  return LookUpUnlessCancelled([name] { return LookUp(name); }, *cancel);
}

}  // namespace qv
