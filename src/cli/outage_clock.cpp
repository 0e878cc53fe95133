#include "cli/outage_clock.h"

#include <algorithm>

namespace qv::cli {

void OutageClock::Add(ProbeTarget target, int64_t second, int32_t latencyMs, const LineNow& now) {
  Run& run = runs_[Index(target)];
  // A clock set back: the diagnosis leaves such a probe out, and so does this.
  if (second < run.latestSecond) return;
  const int64_t sendMs = PlacedSendMs(second, latencyMs, run.latestSecond);
  run.latestSecond = second;
  const bool lost = latencyMs < 0;
  if (!lost && !run.down) return;
  if (lost && !run.down) {
    run.down = true;
    run.startMs = sendMs;
    run.countedMs = run.reachedMs = 0;
  }
  bool settled = !lost;  // an outage that ended goes where its verdict stood
  if (now.outerDown) {
    run.verdict = now.verdict;
    settled = settled || now.outageJudged;
  } else if (target == ProbeTarget::Gateway) {
    run.verdict = Verdict::GatewayOnly;
    settled = true;
  }
  run.reachedMs = std::max<int64_t>((lost ? second * 1000 : sendMs) - run.startMs, run.reachedMs);
  if (settled && run.reachedMs > run.countedMs) {
    run.downMs[size_t(run.verdict)] += run.reachedMs - run.countedMs;
    run.countedMs = run.reachedMs;
  }
  run.down = lost;
}

}  // namespace qv::cli
