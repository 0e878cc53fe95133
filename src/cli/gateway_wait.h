// A session started before the network is up (a service at boot) waits for an adapter
// gateway instead of refusing to start: the adapters are scanned again every few seconds
// until one has a gateway, and a stop ends the wait at once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/adapters.h"

namespace qv::cli {

inline constexpr std::chrono::seconds kGatewayScanInterval{5};

class GatewayWait {
 public:
  // `scan` lists the adapters (ScanAdapters in the program).
  GatewayWait(std::function<std::vector<AdapterInfo>()> scan, std::chrono::milliseconds interval)
      : scan_(std::move(scan)), interval_(interval) {}
  // The first adapter with a gateway. `onWaiting` is called once, when the first scan found
  // none. Nothing when Stop came first.
  std::optional<AdapterInfo> Wait(const std::function<void()>& onWaiting);
  // From any thread, also before Wait.
  void Stop();

 private:
  const std::function<std::vector<AdapterInfo>()> scan_;
  const std::chrono::milliseconds interval_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopped_ = false;
};

// The session's wait (--wait-gateway): says once on standard error that it waits, ends on the
// stop signals, and says which adapter's gateway it took. Nothing when a stop came first.
std::optional<std::string> WaitForAdapterGateway();

}  // namespace qv::cli
