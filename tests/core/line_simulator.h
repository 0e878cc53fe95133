// A model of the world the diagnosis judges: a client, its local link to the gateway, and the
// path beyond it, with the faults a user meets (random and bursty loss, outages, delay, a
// gateway that limits its own ping replies, a gateway address that never answers). Two probe
// workers run against it exactly as the program's do: send, wait for the reply or the 5 s
// time-out, stamp the flow line in whole seconds when the outcome is handled, pause a second.
// Thousands of sessions run in a second, so the classifier is measured, not anecdotally tried.
#pragma once

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/diagnosis.h"

namespace qv::sim {

struct Interval {
  double fromS = 0;  // seconds after the session's start
  double toS = 0;
};

struct World {
  double sessionS = 200;
  double gatewayRttMs = 2;
  double outerRttMs = 30;
  double localLoss = 0;   // per probe, on the client-gateway link (both targets cross it)
  double beyondLoss = 0;  // per probe, beyond the gateway (the outer host only)
  std::vector<Interval> localBursts;  // the local link loses `burstLoss` of its probes
  double burstLoss = 0.8;
  std::vector<Interval> localOutages;   // nothing crosses the local link
  std::vector<Interval> beyondOutages;  // nothing reaches the outer host
  std::vector<Interval> localDelays;    // both targets' round trips grow by delayMs
  std::vector<Interval> beyondDelays;   // the outer host's grow by delayMs
  double delayMs = 0;
  bool gatewayLimitsPing = false;  // answers about 20 pings a minute, forwards everything
  bool gatewayDead = false;        // a gateway address that never answers
};

// The outer host's probes as they really were, for checking the outages' times.
struct TrueProbe {
  int64_t sendMs;  // on the stamps' clock
  bool lost;
};

struct SimulatedSession {
  std::vector<FlowSample> gateway;
  std::vector<FlowSample> outer;
  std::vector<TrueProbe> outerTruth;
  int64_t stopMs = 0;  // on the stamps' clock
};

SimulatedSession Simulate(const World& world, std::mt19937_64& rng);

// What the session's verdict must be; None: no trouble at all.
enum class Truth { None, Local, Beyond, Mixed, Unknown };
inline constexpr size_t kTruthCount = 5;
std::string_view TruthName(Truth truth);
// The diagnosis' answer in the same terms.
Truth VerdictOf(const SessionDiagnosis& diagnosis);

struct SessionClass {
  std::string name;
  Truth truth;
  std::function<World(std::mt19937_64&)> make;
};

// Every kind of session the diagnosis claims to tell apart, at >= 5 % loss over >= 100 s.
std::vector<SessionClass> Classes();
// Pure local loss at 3-5 % over 200 s: never to be called beyond the gateway.
SessionClass LightLocalLoss();

struct ClassScore {
  std::string name;
  Truth truth = Truth::None;
  size_t sessions = 0;
  std::array<size_t, kTruthCount> answers{};
  size_t timingFaults = 0;  // outages whose start or end left the bounds their probes allow
  std::string firstTimingFault;

  size_t Right() const { return answers[size_t(truth)]; }
};

// Runs `sessions` sessions of the class, each through the streaming builder as a live
// session feeds it, and checks every outage's times against the true sends.
ClassScore Score(const SessionClass& c, size_t sessions, uint64_t seed);

// The confusion table, one row per class.
std::string ConfusionTable(const std::vector<ClassScore>& scores);

}  // namespace qv::sim
