// What the outputs beside the screen know of each target: every figure in fixed memory,
// kept up to date from the probe feed.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "cli/outage_clock.h"
#include "cli/probe_feed.h"
#include "core/diagnosis.h"
#include "core/probe_figures.h"

namespace qv::cli {

// How a probe ended, by the prober's status: "reply", "timeout" or "failure".
std::string_view ProbeResultName(int32_t status);
// "gateway" / "outer"; "high_ping" / "timeout".
std::string_view TargetKey(ProbeTarget target);
std::string_view EpisodeKindKey(EpisodeKind kind);

inline constexpr size_t kRecentLatencies = 512;  // what the latency graph can show

struct TargetFigures : ProbeFigures {
  std::string address;                         // GBK, as last probed
  std::map<int32_t, uint64_t> probesByStatus;  // a handful of status codes at most
  std::array<uint64_t, 2> episodesOpened{};    // by EpisodeKind
  std::array<uint64_t, 2> episodesClosed{};    // by EpisodeKind
  std::array<bool, 2> episodeOpen = {false, false};
  std::deque<int32_t> recent;  // the latest latencies (-1 a loss), oldest first
  double lastProbeSeconds = 0;  // Unix time a probe was last handled; the start until one was
  std::array<int64_t, kVerdictCount> downMs{};  // OutageClock: time down, by verdict
};

// What belongs to the session as a whole.
struct SessionFigures {
  double startSeconds = 0;  // Unix time the session's outputs began
  bool diagnosed = false;   // a diagnosis feeds the verdict and the outage times
  LineNow line;             // the diagnosis' latest view of the line
};

struct FiguresSnapshot {
  std::array<TargetFigures, 2> targets;
  SessionFigures session;

  TargetFigures& operator[](size_t i) { return targets[i]; }
  const TargetFigures& operator[](size_t i) const { return targets[i]; }
};

// Seconds since 1970 by the system clock.
double UnixSeconds();

// Thread-safe: workers add probes, any thread takes a snapshot.
class FiguresBook : public ProbeListener {
 public:
  explicit FiguresBook(const std::array<std::string, 2>& addresses,
                       std::function<double()> wallClock = UnixSeconds);
  void OnProbe(const ProbeUpdate& update) override;
  // A diagnosis will feed the book: its figures are shown from the start (none yet).
  void ExpectDiagnosis();
  // The diagnosis after a probe of `target` (its stamp in seconds and its latency) was added.
  void NoteDiagnosis(ProbeTarget target, int64_t second, int32_t latencyMs, const LineNow& now);
  // An episode that the session's stop closed.
  void CloseAtStop(ProbeTarget target, EpisodeKind kind);
  FiguresSnapshot Snapshot();
  // Metric families of an output beside the figures (the route watch's), appended to the
  // metrics text by any thread. The output replaces its renderer before it goes.
  void AddMetrics(std::function<std::string()> render) {
    std::lock_guard guard(extraMutex_);
    extraMetrics_ = std::move(render);
  }
  std::string ExtraMetrics() {
    std::lock_guard guard(extraMutex_);
    return extraMetrics_ ? extraMetrics_() : std::string();
  }

 private:
  std::mutex extraMutex_;  // guards extraMetrics_
  std::function<std::string()> extraMetrics_;
  std::mutex mutex_;
  const std::function<double()> wallClock_;
  FiguresSnapshot targets_;
  OutageClock outages_;
};

}  // namespace qv::cli
