// The diagnosis against the line simulator: a confusion table (true fault x verdict) over
// QV_BENCH_SESSIONS sessions per kind (default 2000), seeds other than the unit test's, and
// the time it took beside the time of simulating alone.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "line_simulator.h"

int main() {
  using Clock = std::chrono::steady_clock;
  const char* text = std::getenv("QV_BENCH_SESSIONS");
  const size_t sessions = text != nullptr ? std::strtoul(text, nullptr, 10) : 2000;
  std::vector<qv::sim::SessionClass> classes = qv::sim::Classes();
  classes.push_back(qv::sim::LightLocalLoss());
  std::vector<qv::sim::ClassScore> scores;
  const auto start = Clock::now();
  uint64_t seed = 1000;
  for (const qv::sim::SessionClass& c : classes)
    scores.push_back(qv::sim::Score(c, sessions, seed++));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%zu sessions per kind, %zu kinds, %.2f s (simulation and diagnosis)\n", sessions,
              classes.size(), seconds);
  std::printf("%s", qv::sim::ConfusionTable(scores).c_str());
  std::printf(
      "goal: right in >= 98%% of every kind; 'times' counts outages outside their bounds\n");
  return 0;
}
