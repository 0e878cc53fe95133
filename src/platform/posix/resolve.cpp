#include "platform/resolve.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/wake_event.h"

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

// A lookup on a thread of its own, shared with the waiter: a waiter that gives up leaves,
// and the thread drops the answer when it comes.
struct PendingLookup {
  std::mutex mutex;
  std::optional<Ipv4Address> answer;
  WakeEvent done;
};

}  // namespace

std::optional<Ipv4Address> ResolveIPv4(std::string_view host, const WakeEvent* cancel) {
  // An empty name would give the local host's own entry; a NUL would cut the name short.
  if (host.empty() || host.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string name(host);
  // Numbers in every form getaddrinfo takes ("127.1" too) need no resolver and no thread.
  if (in_addr numeric{}; inet_aton(name.c_str(), &numeric) != 0) return FromAddress(numeric);
  if (cancel == nullptr) return LookUp(name);
  if (cancel->IsSet()) return std::nullopt;
  auto pending = std::make_shared<PendingLookup>();
  std::thread([pending, name] {
    std::optional<Ipv4Address> answer = LookUp(name);
    std::lock_guard guard(pending->mutex);
    pending->answer = std::move(answer);
    pending->done.Set();
  }).detach();
  pollfd waits[2] = {{int(pending->done.native()), POLLIN, 0}, {int(cancel->native()), POLLIN, 0}};
  while (::poll(waits, 2, -1) < 0 && errno == EINTR) {
  }
  if (!pending->done.IsSet()) return std::nullopt;  // cancelled
  std::lock_guard guard(pending->mutex);
  return pending->answer;
}

}  // namespace qv
