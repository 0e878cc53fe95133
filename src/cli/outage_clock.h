// How long each target has been down, by where the diagnosis put the fault at the time: the
// figures behind the outage-seconds counters, which only grow. An outage runs from the send
// of its first lost probe to the send of the first good one (placed as the diagnosis places
// them); while it lasts it has reached its latest lost probe's stamp.
#pragma once

#include <array>
#include <climits>
#include <cstdint>

#include "core/diagnosis.h"

namespace qv::cli {

class OutageClock {
 public:
  // A probe of `target` (its stamp in seconds, its latency, -1 lost) and the line as the
  // diagnosis sees it after that probe. The outer host's time goes to the verdict of its
  // outage; the gateway's to the same while the outer host is down too, else to
  // "gateway only". Time already counted stays where it went, so an outage's time waits
  // while its verdict may still change (the rates' verdict, before the outage can be judged
  // on its own): it goes where the verdict settles, or where it stood when the outage ended.
  void Add(ProbeTarget target, int64_t second, int32_t latencyMs, const LineNow& now);
  // Milliseconds down per verdict.
  const std::array<int64_t, kVerdictCount>& DownMs(ProbeTarget target) const {
    return runs_[Index(target)].downMs;
  }

 private:
  struct Run {
    int64_t latestSecond = INT64_MIN;
    bool down = false;
    int64_t startMs = 0;    // send of the run's first lost probe
    int64_t countedMs = 0;  // of the run, already counted (given a verdict)
    int64_t reachedMs = 0;  // of the run, known so far
    Verdict verdict = Verdict::Unknown;  // where it goes
    std::array<int64_t, kVerdictCount> downMs{};
  };
  std::array<Run, 2> runs_;
};

}  // namespace qv::cli
