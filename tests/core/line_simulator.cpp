/*
 * Simulates a client's two probe workers against a modelled line and scores the diagnosis on the
 * result. A World holds the faults. Line decides each probe's loss and round trip from it,
 * RunWorker turns sends into whole-second flow samples plus the outer host's true sends, and
 * Simulate runs both workers over one shared generator. Classes and LightLocalLoss build
 * randomized Worlds, each with the verdict it expects. Score simulates sessions, feeds their
 * samples to a DiagnosisBuilder in stamp order, tallies VerdictOf against the class's truth and
 * checks outage times with CheckTimes, and ConfusionTable prints the tallies.
 */
#include "line_simulator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qv::sim {
namespace {

constexpr int64_t kEpochS = 1'700'000'000;  // the session's first second on the stamps' clock
// A lost probe is handled this long after its send, in place of a round trip.
constexpr double kTimeoutMs = 5000;
// Rest between handling one probe's outcome and sending the next.
constexpr double kPauseMs = 1000;

// True when ms falls in any interval, each taken as [fromS, toS) in seconds; an empty list never
// matches.
bool Inside(const std::vector<Interval>& intervals, double ms) {
  for (const Interval& i : intervals) {
    if (ms >= i.fromS * 1000 && ms < i.toS * 1000) return true;
  }
  return false;
}

// A token bucket: about `perMinute` answers a minute, a few in a row after a quiet time.
struct ReplyLimiter {
  double perMinute = 20;
  double capacity = 3;
  double tokens = 3;
  double lastMs = 0;
  // Refills by elapsed time before spending: at 20 a minute a token takes 3000 ms, so once a full
  // bucket of 3 is spent at once the next answer waits about 3 s. Calls must come in rising ms, as
  // one worker's sends do.
  bool Take(double ms) {
    tokens = std::min(capacity, tokens + (ms - lastMs) / 60000.0 * perMinute);
    lastMs = ms;
    if (tokens < 1) return false;
    tokens -= 1;
    return true;
  }
};

// rttMs means something only when lost is false.
struct Outcome {
  bool lost;
  double rttMs;
};

class Line {
 public:
  Line(const World& w, std::mt19937_64& rng) : w_(w), rng_(rng) {}

  // Local loss is decided first, since both targets cross the local link, then the gateway's own
  // failures or the path beyond. The limiter is consulted only for gateway probes that passed
  // local loss and a live gateway, so its tokens follow the pings that actually reached the
  // gateway.
  Outcome Probe(ProbeTarget target, double sendMs) {
    const bool outer = target == ProbeTarget::Outer;
    if (LocalLost(sendMs)) return {true, 0};
    if (!outer) {
      if (w_.gatewayDead) return {true, 0};
      if (w_.gatewayLimitsPing && !limiter_.Take(sendMs)) return {true, 0};
    } else if (Inside(w_.beyondOutages, sendMs) || Chance(w_.beyondLoss)) {
      return {true, 0};
    }
    // The absolute value of the normal draw makes jitter only lengthen the base round trip, by 2
    // ms per standard deviation.
    double rtt = (outer ? w_.outerRttMs : w_.gatewayRttMs) + std::abs(jitter_(rng_)) * 2;
    // A local delay slows both targets; a beyond delay slows only the outer host.
    if (Inside(w_.localDelays, sendMs) || (outer && Inside(w_.beyondDelays, sendMs))) {
      rtt += w_.delayMs;
    }
    return {false, rtt};
  }

 private:
  // A p of zero draws nothing, so a fault that is off consumes no random numbers.
  bool Chance(double p) { return p > 0 && uniform_(rng_) < p; }
  bool LocalLost(double ms) {
    if (Inside(w_.localOutages, ms)) return true;
    if (Inside(w_.localBursts, ms) && Chance(w_.burstLoss)) return true;
    return Chance(w_.localLoss);
  }

  // Both are references: the World and the generator must outlive the Line.
  const World& w_;
  std::mt19937_64& rng_;
  // One limiter per Line, touched by gateway probes only.
  ReplyLimiter limiter_;
  std::uniform_real_distribution<double> uniform_{0.0, 1.0};
  std::normal_distribution<double> jitter_{0.0, 1.0};
};

// One worker: probe, stamp when handled, pause; a probe still under way at the stop is cut
// short and writes nothing.
void RunWorker(ProbeTarget target, Line& line, const World& w, std::mt19937_64& rng,
               SimulatedSession& out) {
  // Draws of 0 to 15 ms offset the first send; divided by five they give 0 to 3 ms of handling
  // slack.
  std::uniform_real_distribution<double> small(0.0, 15.0);
  double sendMs = small(rng);
  const double stopMs = w.sessionS * 1000;
  while (sendMs < stopMs) {
    const Outcome o = line.Probe(target, sendMs);
    // Example: a send at 10 ms answered in 31 ms is handled near 42 ms and stamped kEpochS + 0,
    // and the next send falls near 1042 ms; a lost one is handled near 5010 ms.
    const double handledMs = sendMs + (o.lost ? kTimeoutMs : o.rttMs) + small(rng) / 5;
    // An outcome that would land at or after the stop is dropped with nothing written, so a probe
    // still under way at the stop leaves no sample.
    if (handledMs >= stopMs) break;
    // Floored to whole seconds, the resolution of the flow line's stamp.
    const int64_t stamp = kEpochS + int64_t(std::floor(handledMs / 1000));
    const int32_t latency = o.lost ? -1 : int32_t(std::lround(o.rttMs));
    (target == ProbeTarget::Outer ? out.outer : out.gateway).push_back({stamp, latency});
    if (target == ProbeTarget::Outer) {
      // The true send is kept in milliseconds, rounded up, on the stamps' clock, so CheckTimes can
      // bound outage edges finer than the samples' seconds.
      out.outerTruth.push_back({kEpochS * 1000 + int64_t(std::ceil(sendMs)), o.lost});
    }
    sendMs = handledMs + kPauseMs + small(rng) / 5;
  }
}

// Every field but the length keeps the header's defaults, a line with no fault.
World WorldOf(double sessionS) {
  World w;
  w.sessionS = sessionS;
  return w;
}

double Between(std::mt19937_64& rng, double low, double high) {
  return std::uniform_real_distribution<double>(low, high)(rng);
}

// Picks a length in [lowS, highS] and a start from fromS up to 20 s before the end, so the
// interval finishes at least 20 s before the stop. Example: sessionS 150 with length 40 puts the
// start in [20, 90].
Interval Somewhere(std::mt19937_64& rng, double sessionS, double lowS, double highS,
                   double fromS = 20) {
  const double length = Between(rng, lowS, highS);
  const double start = Between(rng, fromS, sessionS - length - 20);
  return {start, start + length};
}

// Bursts of local loss, each a few seconds, as a Wi-Fi link in a microwave oven's way.
std::vector<Interval> Bursts(std::mt19937_64& rng, double sessionS, int count) {
  std::vector<Interval> bursts;
  // Each burst is 3 to 12 s long and may start from 5 s on; bursts may overlap.
  for (int i = 0; i < count; ++i) bursts.push_back(Somewhere(rng, sessionS, 3, 12, 5));
  return bursts;
}

// Checks each outage's start and end against the true sends of its run of lost probes.
void CheckTimes(const SessionDiagnosis& d, const SimulatedSession& s, ClassScore& score) {
  std::vector<std::pair<size_t, size_t>> runs;  // first lost, first good (or size)
  // A run begins at a lost probe whose predecessor was answered, and j walks to the first answered
  // probe or the end. Example: lost probes at indices 1 and 2 of four give the run (1, 3).
  for (size_t i = 0; i < s.outerTruth.size(); ++i) {
    if (!s.outerTruth[i].lost || (i > 0 && s.outerTruth[i - 1].lost)) continue;
    size_t j = i;
    while (j < s.outerTruth.size() && s.outerTruth[j].lost) ++j;
    runs.emplace_back(i, j);
  }
  // Outage stretches are matched to runs in order, so every run, even a single lost probe, expects
  // one outage stretch.
  size_t run = 0;
  for (const Stretch& st : d.stretches) {
    if (st.kind != StretchKind::Outage) continue;
    // More outages than runs counts one fault and ends the check.
    if (run >= runs.size()) {
      ++score.timingFaults;
      return;
    }
    const auto [first, end] = runs[run++];
    const auto& t = s.outerTruth;
    // The start must lie after the last answered send and no later than the first lost one; with
    // nothing answered before, any start up to it passes. The end must lie after the last lost
    // send and no later than the next answered send or the stop. Example: sends at 1000, 2000
    // lost, 3000 lost and 4000 allow a start in (1000, 2000] and an end in (3000, 4000].
    const int64_t startLow = first > 0 ? t[first - 1].sendMs : INT64_MIN;
    const int64_t endLow = t[end - 1].sendMs;
    const int64_t endHigh = end < t.size() ? t[end].sendMs : s.stopMs;
    const bool startOk = st.startMs > startLow && st.startMs <= t[first].sendMs;
    // openAtEnd must be set exactly when the run reaches the last true probe.
    const bool endOk =
        st.endMs > endLow && st.endMs <= endHigh && st.openAtEnd == (end == t.size());
    if (!startOk || !endOk) {
      // Only the first fault's bounds are kept as text; later faults are only counted.
      if (score.timingFaults++ == 0) {
        char text[200];
        std::snprintf(text, sizeof text, "start %lld in (%lld, %lld], end %lld in (%lld, %lld]",
                      (long long)st.startMs, (long long)startLow, (long long)t[first].sendMs,
                      (long long)st.endMs, (long long)endLow, (long long)endHigh);
        score.firstTimingFault = text;
      }
    }
  }
  // Fewer outages than runs counts a single fault, however many runs went unmatched.
  if (run != runs.size()) ++score.timingFaults;
}

}  // namespace

SimulatedSession Simulate(const World& world, std::mt19937_64& rng) {
  SimulatedSession session;
  Line line(world, rng);
  // The two workers run side by side; each target's outcomes depend only on its own sends,
  // the limiter only on the gateway's, so they may be simulated one after the other.
  RunWorker(ProbeTarget::Gateway, line, world, rng, session);
  RunWorker(ProbeTarget::Outer, line, world, rng, session);
  // The stop on the stamps' clock, which CheckTimes uses as the end bound of a run that reaches
  // the last probe.
  session.stopMs = kEpochS * 1000 + int64_t(world.sessionS * 1000);
  return session;
}

std::string_view TruthName(Truth truth) {
  // Indexed by the enum's value, so the names must stay in the order of Truth.
  static constexpr std::array<std::string_view, kTruthCount> kNames = {"none", "local", "beyond",
                                                                       "mixed", "unknown"};
  return kNames[size_t(truth)];
}

Truth VerdictOf(const SessionDiagnosis& d) {
  // No trouble gives None whatever the headline; any headline other than the three named ones
  // counts as Unknown.
  if (!d.anyTrouble) return Truth::None;
  switch (d.headline) {
    case Verdict::Local:
      return Truth::Local;
    case Verdict::BeyondGateway:
      return Truth::Beyond;
    case Verdict::Mixed:
      return Truth::Mixed;
    default:
      return Truth::Unknown;
  }
}

std::vector<SessionClass> Classes() {
  using R = std::mt19937_64;
  // Most classes last 100 to 200 s; the single-outage classes take 150 to 200 s, so a 90 s outage
  // still fits between Somewhere's 20 s margins.
  auto seconds = [](R& r) { return Between(r, 100, 200); };
  return {
      {"clean line", Truth::None, [=](R& r) { return WorldOf(seconds(r)); }},
      {"local loss 5-30%", Truth::Local,
       [=](R& r) {
         World w = WorldOf(seconds(r));
         w.localLoss = Between(r, 0.05, 0.30);
         return w;
       }},
      {"beyond loss 5-30%", Truth::Beyond,
       [=](R& r) {
         World w = WorldOf(seconds(r));
         w.beyondLoss = Between(r, 0.05, 0.30);
         return w;
       }},
      {"local loss bursts", Truth::Local,
       [=](R& r) {
         World w = WorldOf(seconds(r));
         w.localBursts = Bursts(r, w.sessionS, 4);
         return w;
       }},
      {"local outage 30-90 s", Truth::Local,
       [=](R& r) {
         World w = WorldOf(Between(r, 150, 200));
         w.localOutages = {Somewhere(r, w.sessionS, 30, 90)};
         return w;
       }},
      {"beyond outage 30-90 s", Truth::Beyond,
       [=](R& r) {
         World w = WorldOf(Between(r, 150, 200));
         w.beyondOutages = {Somewhere(r, w.sessionS, 30, 90)};
         return w;
       }},
      {"local + beyond outages", Truth::Mixed,
       [=](R& r) {
         World w = WorldOf(200);
         // The local outage is placed as in a 100 s session, so it ends by 80 s, while the beyond
         // outage starts at 110 to 120 s and ends by 180 s: the two never overlap.
         w.localOutages = {Somewhere(r, 100, 30, 50)};
         w.beyondOutages = {{110 + Between(r, 0, 10), 160 + Between(r, 0, 20)}};
         return w;
       }},
      {"local loss 5-15% + beyond outage", Truth::Mixed,
       [=](R& r) {
         World w = WorldOf(200);
         w.localLoss = Between(r, 0.05, 0.15);
         w.beyondOutages = {Somewhere(r, w.sessionS, 40, 80)};
         return w;
       }},
      {"local delay", Truth::Local,
       [=](R& r) {
         World w = WorldOf(seconds(r));
         w.localDelays = {Somewhere(r, w.sessionS, 20, 60)};
         w.delayMs = Between(r, 600, 1500);
         return w;
       }},
      {"beyond delay", Truth::Beyond,
       [=](R& r) {
         World w = WorldOf(seconds(r));
         w.beyondDelays = {Somewhere(r, w.sessionS, 20, 60)};
         w.delayMs = Between(r, 600, 1500);
         return w;
       }},
      {"ping-limiting gateway + beyond outage", Truth::Beyond,
       [=](R& r) {
         World w = WorldOf(200);
         w.gatewayLimitsPing = true;
         w.beyondOutages = {Somewhere(r, w.sessionS, 40, 100)};
         return w;
       }},
      {"ping-limiting gateway + local outage", Truth::Local,
       [=](R& r) {
         World w = WorldOf(200);
         w.gatewayLimitsPing = true;
         w.localOutages = {Somewhere(r, w.sessionS, 60, 100)};
         return w;
       }},
      {"dead gateway + beyond outage", Truth::Unknown,
       [=](R& r) {
         World w = WorldOf(seconds(r));
         w.gatewayDead = true;
         w.beyondOutages = {Somewhere(r, w.sessionS, 30, 60)};
         return w;
       }},
      {"beyond outage at the start", Truth::Beyond,
       [=](R& r) {
         World w = WorldOf(seconds(r));
         // Starts at zero, earlier than Somewhere's 20 s margin would allow.
         w.beyondOutages = {{0, Between(r, 20, 60)}};
         return w;
       }},
      {"beyond outage open at the stop", Truth::Beyond,
       [=](R& r) {
         World w = WorldOf(seconds(r));
         // Ending a second past the stop keeps every send of the last 20 to 60 s lost, so the run
         // reaches the last true probe and an open outage is expected.
         w.beyondOutages = {{w.sessionS - Between(r, 20, 60), w.sessionS + 1}};
         return w;
       }},
      {"local outage open at the stop", Truth::Local,
       [=](R& r) {
         World w = WorldOf(seconds(r));
         w.localOutages = {{w.sessionS - Between(r, 20, 60), w.sessionS + 1}};
         return w;
       }},
  };
}

SessionClass LightLocalLoss() {
  return {"local loss 3-5% over 200 s", Truth::Local, [](std::mt19937_64& r) {
            World w = WorldOf(200);
            w.localLoss = Between(r, 0.03, 0.05);
            return w;
          }};
}

// One generator, seeded once, feeds both the World making and the simulation, so a seed reproduces
// the whole series of sessions.
ClassScore Score(const SessionClass& c, size_t sessions, uint64_t seed) {
  ClassScore score;
  score.name = c.name;
  score.truth = c.truth;
  std::mt19937_64 rng(seed);
  for (size_t i = 0; i < sessions; ++i) {
    const World world = c.make(rng);
    const SimulatedSession s = Simulate(world, rng);
    // Fed as a live session feeds it: each probe when its line is written.
    DiagnosisBuilder builder({});
    size_t g = 0, o = 0;
    // Merges the two sample lists by stamp second, each already in rising order, taking the
    // gateway's first on equal seconds.
    while (g < s.gateway.size() || o < s.outer.size()) {
      const bool gatewayFirst =
          o == s.outer.size() || (g < s.gateway.size() && s.gateway[g].second <= s.outer[o].second);
      if (gatewayFirst) {
        builder.Add(ProbeTarget::Gateway, s.gateway[g++]);
      } else {
        builder.Add(ProbeTarget::Outer, s.outer[o++]);
      }
    }
    const SessionDiagnosis d = builder.Finish();
    ++score.sessions;
    // answers is indexed by the Truth of the verdict, in the column order ConfusionTable prints.
    ++score.answers[size_t(VerdictOf(d))];
    CheckTimes(d, s, score);
  }
  return score;
}

std::string ConfusionTable(const std::vector<ClassScore>& scores) {
  std::string text;
  char line[256];
  std::snprintf(line, sizeof line, "%-40s %-8s %6s %6s %6s %6s %6s %8s %7s\n", "class (truth)",
                "truth", "none", "local", "beyond", "mixed", "unknwn", "right", "times");
  text += line;
  for (const ClassScore& s : scores) {
    // The right column is the share of sessions answered with the class's truth; the max with 1
    // keeps a class of zero sessions at 0 % without dividing by zero.
    std::snprintf(line, sizeof line, "%-40s %-8s %6zu %6zu %6zu %6zu %6zu %7.1f%% %7zu\n",
                  s.name.c_str(), std::string(TruthName(s.truth)).c_str(), s.answers[0],
                  s.answers[1], s.answers[2], s.answers[3], s.answers[4],
                  100.0 * double(s.Right()) / double(std::max<size_t>(s.sessions, 1)),
                  s.timingFaults);
    text += line;
  }
  return text;
}

}  // namespace qv::sim
