/*
 * Scans the adapters until one has a gateway, sleeping between scans on a condition variable that
 * Stop wakes, and ties that wait to the stop signals for a session started with --wait-gateway.
 */
#include "cli/gateway_wait.h"

#include <cstdio>

#include "cli/commands/gateways_command.h"
#include "cli/stop_signals.h"
#include "core/session.h"
#include "net/gateway_candidates.h"
#include "platform/text_encoding.h"

namespace qv::cli {

std::optional<AdapterInfo> GatewayWait::Wait(const std::function<void()>& onWaiting) {
  bool said = false;
  for (;;) {
    {
      std::lock_guard guard(mutex_);
      // Checking the flag before each scan lets a Stop that came even before Wait end it without a
      // scan.
      if (stopped_) return std::nullopt;
    }
    if (std::optional<AdapterInfo> found = FirstAdapterWithGateway(scan_())) return found;
    if (!said) {
      said = true;
      onWaiting();
    }
    std::unique_lock lock(mutex_);
    // The predicate catches a Stop made between the check above and this wait, so the loop ends at
    // once instead of sleeping a whole interval.
    wake_.wait_for(lock, interval_, [this] { return stopped_; });
  }
}

void GatewayWait::Stop() {
  {
    std::lock_guard guard(mutex_);
    stopped_ = true;
  }
  wake_.notify_all();
}

std::optional<std::string> WaitForAdapterGateway() {
  GatewayWait wait(ScanAdapters, kGatewayScanInterval);
  // The signal handler lives as long as the wait, so a stop signal during it makes Wait return
  // nothing.
  const StopSignals signals([&wait] { wait.Stop(); });
  const std::optional<AdapterInfo> found = wait.Wait([] {
    std::fprintf(stderr,
                 "quorvane: %s no adapter has a gateway yet; waiting for one (scanning the "
                 "adapters every %d s)\n",
                 GbkToUtf8(kEmptyGatewayMessage).c_str(), int(kGatewayScanInterval.count()));
  });
  if (!found) return std::nullopt;
  std::fprintf(stderr, "%s\n", GatewayChoiceNotice(*found).c_str());
  return found->gateway;
}

}  // namespace qv::cli
