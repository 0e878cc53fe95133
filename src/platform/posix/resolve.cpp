#include "platform/resolve.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <memory>

#include "platform/cancellable_lookup.h"
#include "util/text_ops.h"

namespace qv {
namespace {

std::optional<Ipv4Address> FromAddress(in_addr address) {
  char text[INET_ADDRSTRLEN];
  if (inet_ntop(AF_INET, &address, text, sizeof text) == nullptr) return std::nullopt;
  return Ipv4Address{address.s_addr, text};
}

std::optional<Ipv4Address> LookUp(const std::string& name) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_RAW;  // one entry per address instead of one per socket type
  addrinfo* list = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0 || list == nullptr) {
    return std::nullopt;
  }
  const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(list, freeaddrinfo);
  return FromAddress(reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_addr);
}

}  // namespace

std::optional<Ipv4Address> ResolveIPv4(std::string_view host, const WakeEvent* cancel) {
  // An empty name would give the local host's own entry; a NUL would cut the name short. A
  // line break or another control character is no part of a name: the number reader stops
  // at it and takes what comes before ("127.0.0.1\r\n..."), a resolver would be asked the
  // junk.
  if (host.empty() || HoldsControlCharacter(host)) return std::nullopt;
  const std::string name(host);
  // Numbers in every form getaddrinfo takes ("127.1" too) need no resolver and no thread.
  if (in_addr numeric{}; inet_aton(name.c_str(), &numeric) != 0) return FromAddress(numeric);
  if (cancel == nullptr) return LookUp(name);
  return LookUpUnlessCancelled([name] { return LookUp(name); }, *cancel);
}

}  // namespace qv
