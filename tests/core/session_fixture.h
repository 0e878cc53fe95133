// A session run in milliseconds: a scripted prober, a manual clock and a view that records.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/session.h"
#include "util/date_time.h"

namespace qv::test {

// Records what the workers show, per target, in the order they showed it.
class RecordingView : public SessionView {
 public:
  void ShowProbe(ProbeUpdate u) override {
    std::lock_guard guard(mutex_);
    Shown& t = at(u.target);
    t.counts[static_cast<size_t>(u.bucket) - 1] = u.bucketCount;
    t.floatLabel = u.floatLabel;
    t.floatColour = u.colour;
    t.analysis = u.analysis;
    t.caption = u.caption;
    t.log += u.logText;
    for (EpisodeKind kind : kEpisodeKinds) {
      if (u.enableRecordButtons[Index(kind)]) t.recordButtons[Index(kind)] = true;
    }
    t.updates.push_back(std::move(u));
  }
  void ClearTarget(ProbeTarget t) override {
    std::lock_guard guard(mutex_);
    at(t) = Shown{};
    at(t).caption = TextsOf(t).baseCaption;
  }
  void AppendLog(ProbeTarget t, std::string_view text) override {
    std::lock_guard guard(mutex_);
    at(t).log += text;
  }
  void EnableRecordButton(ProbeTarget t, EpisodeKind kind) override {
    std::lock_guard guard(mutex_);
    at(t).recordButtons[Index(kind)] = true;
  }

  void WorkersEnded() override {}  // tests wait on the session
  void LoggingFailed() override { ++loggingFailures; }
  std::atomic<int> loggingFailures{0};

  struct Shown {
    BucketCounts counts = ZeroBucketCounts();
    std::string floatLabel, analysis, caption, log;
    std::optional<LatencyColour> floatColour;
    std::array<bool, 2> recordButtons = {false, false};
    std::vector<ProbeUpdate> updates;
  };
  Shown shown(ProbeTarget t) {
    std::lock_guard guard(mutex_);
    return at(t);
  }

 private:
  Shown& at(ProbeTarget t) { return targets_[Index(t)]; }
  std::mutex mutex_;
  std::array<Shown, 2> targets_;
};

// Answers each target's probes from a script of latencies (-1 = timed out; 1 ms once the
// script is used up). Each gateway probe advances a manual uptime clock by its latency
// (5000 for a time-out) plus one second for the pause; outer probes leave the clock alone,
// so gateway durations come out exact. The targets are told apart by their address: "gw"
// is the gateway.
class ScriptedNetwork {
 public:
  std::array<std::vector<int32_t>, 2> script;
  // Called inside a probe, before it answers: lets a test look at files mid-session.
  std::function<void(ProbeTarget, size_t probeIndex)> onProbe;

  SessionServices services(const std::string& programDirectory) {
    SessionServices s;
    s.prober = [this](std::string& target, std::string_view payload, EchoReply& reply, std::string&,
                      const WakeEvent&) { return answer(target, payload, reply); };
    s.uptimeTicks = [this] { return ticks_.load(); };
    s.now = [] { return FromCalendarFields({2020, 3, 5, 4, 9, 7, 3}); };
    s.pause = std::chrono::milliseconds(1);
    s.programDirectory = programDirectory;
    return s;
  }
  size_t probes(ProbeTarget t) const { return probes_[Index(t)].load(); }
  size_t payloadLength(ProbeTarget t) const { return payloadLengths_[Index(t)].load(); }
  void advanceMs(int64_t ms) { ticks_ += ms * 10000; }

 private:
  int32_t answer(const std::string& target, std::string_view payload, EchoReply& reply) {
    const ProbeTarget t = target == "gw" ? ProbeTarget::Gateway : ProbeTarget::Outer;
    const size_t i = probes_[Index(t)]++;
    payloadLengths_[Index(t)] = payload.size();
    if (onProbe) onProbe(t, i);
    const auto& lines = script[Index(t)];
    const int32_t latency = i < lines.size() ? lines[i] : 1;
    if (t == ProbeTarget::Gateway) advanceMs((latency < 0 ? 5000 : latency) + 1000);
    if (latency < 0) {
      reply.status = ip_status::kReqTimedOut;
      return static_cast<int32_t>(reply.status);
    }
    reply.status = ip_status::kSuccess;
    reply.roundTripTime = static_cast<uint32_t>(latency);
    return 0;
  }

  std::atomic<int64_t> ticks_{10'000'000};
  std::array<std::atomic<size_t>, 2> probes_{};
  std::array<std::atomic<size_t>, 2> payloadLengths_{};
};

}  // namespace qv::test
