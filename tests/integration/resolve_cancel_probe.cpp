// resolve_cancel_probe NAME: looks NAME up through the Windows resolver with a stop that comes
// 200 ms later, for tests/hosts/wine-resolve-cancel.sh. Prints "cancelled", "answered" or
// "unknown" (the lookup ended without an answer before the stop).
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/resolve.h"
#include "platform/wake_event.h"

int main(int argc, char* argv[]) {
  if (argc != 2) return std::fputs("usage: resolve_cancel_probe NAME\n", stderr), 64;
  qv::WakeEvent stop;
  std::thread stopper([&stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop.Set();
  });
  const auto answer = qv::ResolveIPv4(argv[1], &stop);
  const bool stopped = stop.IsSet();
  stopper.join();
  std::puts(answer ? "answered" : stopped ? "cancelled" : "unknown");
  std::fflush(stdout);
  return 0;
}
