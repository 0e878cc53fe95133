#include "platform/resolve.h"

// winsock2.h brings windows.h and must come first.
#include <winsock2.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/wake_event.h"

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

// The whole answer copied out of gethostbyname's per-thread entry.
std::optional<Ipv4Address> LookUp(const std::string& name) {
  WinsockSession winsock;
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
  WinsockSession winsock;
  if (!winsock.started()) return std::nullopt;
  const unsigned long address = inet_addr(name.c_str());
  if (address == INADDR_NONE && name != "255.255.255.255") return std::nullopt;
  in_addr numeric;
  numeric.s_addr = address;
  return Ipv4Address{address, inet_ntoa(numeric)};
}

// A lookup on a thread of its own, shared with the waiter: a waiter that gives up leaves,
// and the thread drops the answer when it comes.
struct PendingLookup {
  std::mutex mutex;
  std::optional<Ipv4Address> answer;
  WakeEvent done;
};

}  // namespace

// gethostbyname cannot be interrupted, so a cancellable lookup runs on a thread that the
// caller stops waiting for.
std::optional<Ipv4Address> ResolveIPv4(std::string_view host, const WakeEvent* cancel) {
  // An empty name would give the local host's own entry; a NUL would cut the name short.
  if (host.empty() || host.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string name(host);
  if (auto numeric = Numeric(name)) return numeric;
  if (cancel == nullptr) return LookUp(name);
  if (cancel->IsSet()) return std::nullopt;
  auto pending = std::make_shared<PendingLookup>();
  std::thread([pending, name] {
    std::optional<Ipv4Address> answer = LookUp(name);
    std::lock_guard guard(pending->mutex);
    pending->answer = std::move(answer);
    pending->done.Set();
  }).detach();
  const HANDLE waits[2] = {reinterpret_cast<HANDLE>(pending->done.native()),
                           reinterpret_cast<HANDLE>(cancel->native())};
  WaitForMultipleObjects(2, waits, FALSE, INFINITE);
  if (!pending->done.IsSet()) return std::nullopt;  // cancelled
  std::lock_guard guard(pending->mutex);
  return pending->answer;
}

}  // namespace qv
