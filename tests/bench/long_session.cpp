// long_session [DAYS]: a session of DAYS (default 30) at one probe a second per target, run
// at full speed with a scripted prober, feeding the figures that the terminal edition's
// outputs share. Prints the heap and resident memory after the first hour's worth of probes
// and at the end, and each target's statistics beside an exact computation over the same
// samples (all of them kept, sorted, after the session). Nothing is asserted.
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "cli/probe_feed.h"
#include "cli/target_figures.h"
#include "core/session.h"
#include "platform/icmp.h"

namespace {

// Gateway probes per simulated hour at one a second; index 3600 triggers the first-hour memory
// reading, and a day is 24 times this.
constexpr int64_t kProbesPerHour = 3600;

// A view that drops every call, so the timed run covers the session, feed and figures with no
// display or log work.
class SilentView : public qv::SessionView {
 public:
  void ShowProbe(qv::ProbeUpdate) override {}
  void ClearTarget(qv::ProbeTarget) override {}
  void AppendLog(qv::ProbeTarget, std::string_view) override {}
  void EnableRecordButton(qv::ProbeTarget, qv::EpisodeKind) override {}
  void WorkersEnded() override {}
  void LoggingFailed() override {}
};

// Mixes x into a 64-bit value that depends only on x, so ScriptedLatency can answer for any index
// without keeping state.
uint64_t SplitMix(uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// The i-th latency of a target, the same whenever asked: mostly 2..60 ms (the outer target
// 20..200), a tail to 2 s, and about 1 % losses, some in bursts of up to 30.
int32_t ScriptedLatency(qv::ProbeTarget target, uint64_t i) {
  const bool outer = target == qv::ProbeTarget::Outer;
  // Indices share a burst seed in groups of 30 (i / 30), so when that seed's value is a multiple
  // of 2000, all 30 consecutive probes are lost; the per-target constant keeps the two targets'
  // bursts apart.
  const uint64_t burst = SplitMix((i / 30) ^ (outer ? 0xabcdef : 0x123456));
  if (burst % 2000 == 0) return -1;  // a burst of losses, 30 probes long
  // A second, per-probe draw decides single losses and the reply time; the loss test comes before
  // the tail, so a value that meets both conditions is a loss.
  const uint64_t r = SplitMix(i ^ (outer ? 0x5555000000ull : 0x7777000000ull));
  if (r % 100 == 0) return -1;
  // The top 53 bits of r, scaled into [0, 1).
  const double u = static_cast<double>(r >> 11) / 9007199254740992.0;  // [0, 1)
  const double base = outer ? 20.0 : 2.0;
  const double spread = outer ? 180.0 : 58.0;
  if (r % 97 == 1) return static_cast<int32_t>(400 + u * 1600);  // the tail
  // Squaring u skews replies toward base: u = 0.5 gives the gateway 2 + 58 * 0.25 = 16 ms and the
  // outer target 20 + 180 * 0.25 = 65 ms, while the tail would give 400 + 0.5 * 1600 = 1200 ms.
  return static_cast<int32_t>(base + spread * u * u);
}

struct Memory {
  size_t heapBytes = 0;  // in use by malloc
  // VmRSS from /proc/self/status in kB; stays 0 if that line is not found.
  long rssKb = 0;
};

Memory MeasureMemory() {
  Memory m;
  // uordblks of glibc's mallinfo2 is the number of bytes currently allocated through malloc.
  m.heapBytes = mallinfo2().uordblks;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // rfind at position 0 tests for the prefix; atol skips the spaces after "VmRSS:" and stops at
    // " kB".
    if (line.rfind("VmRSS:", 0) == 0) m.rssKb = std::atol(line.c_str() + 6);
  }
  return m;
}

// The reference figures, built from every sample kept rather than from a sketch.
struct Exact {
  std::vector<int32_t> sorted;
  double jitter = 0;
  uint64_t longestLossRun = 0;
};

// Replays indices 0 to probes-1 of the same script the prober used, so it sees exactly the samples
// the session saw.
Exact ComputeExactly(qv::ProbeTarget target, uint64_t probes) {
  Exact e;
  uint64_t run = 0, differenceSum = 0;
  int32_t previous = -1;
  for (uint64_t i = 0; i < probes; ++i) {
    const int32_t latency = ScriptedLatency(target, i);
    if (latency < 0) {
      // A loss lengthens the current run and is left out of both the samples and the jitter; the
      // previous reply is kept across it.
      e.longestLossRun = std::max(e.longestLossRun, ++run);
      continue;
    }
    run = 0;
    // Jitter is the mean absolute difference between consecutive replies: replies 10, loss, 14, 11
    // give (4 + 3) / 2 = 3.5 ms, dividing by the reply count less one.
    if (previous >= 0) differenceSum += static_cast<uint64_t>(std::abs(latency - previous));
    previous = latency;
    e.sorted.push_back(latency);
  }
  std::sort(e.sorted.begin(), e.sorted.end());
  e.jitter = static_cast<double>(differenceSum) / static_cast<double>(e.sorted.size() - 1);
  return e;
}

int32_t NearestRank(const std::vector<int32_t>& sorted, double q) {
  // Nearest-rank quantile with rank ceil(q * n), at least 1: with n = 10, q = 0.95 gives rank 10
  // and q = 0.5 gives rank 5, while q = 1 gives the maximum. sorted must not be empty.
  const auto rank = std::max<size_t>(1, static_cast<size_t>(std::ceil(q * sorted.size())));
  return sorted[rank - 1];
}

void PrintTarget(qv::ProbeTarget target, const qv::cli::TargetFigures& f, uint64_t probes) {
  const Exact exact = ComputeExactly(target, probes);
  std::printf("  %s: %llu probes, %llu losses\n", std::string(qv::cli::TargetKey(target)).c_str(),
              static_cast<unsigned long long>(f.rtt.probes()),
              static_cast<unsigned long long>(f.rtt.losses()));
  std::printf("    %-18s %12s %12s %s\n", "figure", "sketch", "exact", "same slot");
  struct Row {
    const char* name;
    double q;
  };
  for (const Row row : {Row{"median ms", 0.5}, {"p95 ms", 0.95}, {"p99 ms", 0.99}, {"max ms", 1}}) {
    const int32_t sketch = *f.rtt.QuantileMs(row.q);
    const int32_t truth = NearestRank(exact.sorted, row.q);
    // Agreement is judged by RttHistogram slot, not by value, so a sketch quantile that differs
    // from the exact one but falls in the same slot prints yes.
    const bool same = qv::RttHistogram::SlotOf(sketch) == qv::RttHistogram::SlotOf(truth);
    std::printf("    %-18s %12d %12d %s\n", row.name, sketch, truth, same ? "yes" : "NO");
  }
  std::printf("    %-18s %12.4f %12.4f\n", "jitter ms", *f.rtt.JitterMs(), exact.jitter);
  std::printf("    %-18s %12llu %12llu\n", "longest loss run",
              static_cast<unsigned long long>(f.rtt.longestLossRun()),
              static_cast<unsigned long long>(exact.longestLossRun));
}

}  // namespace

int main(int argc, char* argv[]) {
  const double days = argc > 1 ? std::atof(argv[1]) : 30.0;
  // Samples per target: 30 days is 30 * 24 * 3600 = 2,592,000, and a DAYS of 0.5 gives 43,200.
  const auto probes = static_cast<int32_t>(days * 24 * kProbesPerHour);
  SilentView silent;
  qv::cli::FiguresBook book({"gw", "ww"});
  qv::cli::ProbeFeed feed(silent, {&book});
  // Per-target sample indices, atomic because the two workers call the prober at the same time.
  std::array<std::atomic<uint64_t>, 2> next{};
  std::atomic<int64_t> ticks{10'000'000};
  Memory firstHour;
  std::atomic<bool> measured{false};

  qv::SessionServices services;
  services.programDirectory = ".";
  // With no pause between probes, and probeLimit ending each worker after its last sample, the
  // session runs flat out and stops by itself.
  services.pause = std::chrono::milliseconds(0);
  services.probeLimit = probes;
  // The session's clock reads ticks, which only gateway probes advance, so simulated time moves
  // with the gateway worker and not with real speed.
  services.uptimeTicks = [&] { return ticks.load(); };
  services.now = [] { return 43895.37994212963; };  // 2020-03-05 09:07:07
  services.prober = [&](std::string& target, std::string_view, qv::EchoReply& reply, std::string&,
                        const qv::WakeEvent&) {
    const auto t = target == "gw" ? qv::ProbeTarget::Gateway : qv::ProbeTarget::Outer;
    const uint64_t i = next[qv::Index(t)]++;
    if (t == qv::ProbeTarget::Gateway) ticks += 10'000'000;  // a second per gateway probe
    // Memory is read once, from the gateway worker at index 3600; exchange keeps out a second
    // reading. With under an hour of probes, firstHour stays zero.
    if (t == qv::ProbeTarget::Gateway && i == kProbesPerHour && !measured.exchange(true)) {
      firstHour = MeasureMemory();
    }
    const int32_t latency = ScriptedLatency(t, i);
    // A loss is reported as a time-out status, while a reply fills in status and time and returns
    // 0.
    if (latency < 0) return static_cast<int32_t>(qv::ip_status::kReqTimedOut);
    reply.status = qv::ip_status::kSuccess;
    reply.roundTripTime = static_cast<uint32_t>(latency);
    return 0;
  };

  const Memory before = MeasureMemory();
  const auto started = std::chrono::steady_clock::now();
  {
    qv::Session session(feed, services);
    qv::SessionSettings settings;
    settings.gatewayAddress = "gw";
    settings.outerAddress = "ww";
    session.Start(settings);
    session.WaitForWorkers();
    session.FinishStop();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const Memory after = MeasureMemory();
  const qv::cli::FiguresSnapshot figures = book.Snapshot();

  std::printf("%.1f days: %d probes per target, %.0f probes/s (two workers), %.1f s\n", days,
              probes, 2.0 * probes / seconds, seconds);
  std::printf("memory    %14s %14s\n", "heap in use", "resident");
  std::printf("  start   %12zu B %11ld kB\n", before.heapBytes, before.rssKb);
  std::printf("  1 hour  %12zu B %11ld kB\n", firstHour.heapBytes, firstHour.rssKb);
  std::printf("  end     %12zu B %11ld kB\n", after.heapBytes, after.rssKb);
  // Growth is taken from the first-hour reading, not from the start, so start-up allocations are
  // left out and only accumulation over the remaining days shows.
  std::printf(
      "  growth after the first hour: heap %+lld B, resident %+ld kB (reference: at "
      "most 1 MB)\n",
      static_cast<long long>(after.heapBytes) - static_cast<long long>(firstHour.heapBytes),
      after.rssKb - firstHour.rssKb);
  std::printf("statistics beside an exact computation over the same samples:\n");
  // Each target's figures are picked out of the snapshot by Index and checked against a fresh
  // exact replay of the same probe count.
  for (qv::ProbeTarget t : qv::kProbeTargets) {
    PrintTarget(t, figures[qv::Index(t)], static_cast<uint64_t>(probes));
  }
  return 0;
}
