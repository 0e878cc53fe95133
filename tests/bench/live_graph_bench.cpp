// The line graph's model over a 30-day session (two targets once a second: 5.2 million
// probes): the time per probe and the memory it holds, beside keeping every probe.
// QV_BENCH_DAYS (the first argument) shortens it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "report/live_graph.h"

namespace {

// The process's resident memory in MiB (Linux), or -1.
double ResidentMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return -1;
  return resident * 4096.0 / 1048576.0;
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t days = argc > 1 ? std::atoll(argv[1]) : 30;
  const int64_t seconds = days * 86400, start = 1'600'000'000;
  const double before = ResidentMb();
  qv::LiveGraph graph;
  const auto begin = std::chrono::steady_clock::now();
  uint64_t probes = 0;
  for (int64_t s = start; s < start + seconds; ++s) {
    graph.Add(qv::ProbeTarget::Gateway, s, 2 + int32_t(s % 7));
    // An outer outage of 20 s every 10 minutes, high replies between.
    const int64_t inTen = s % 600;
    graph.Add(qv::ProbeTarget::Outer, s, inTen < 20 ? -1 : 30 + int32_t(s % 300));
    if (graph.OpenOutage()) graph.SetOpenOutageVerdict(qv::Verdict::BeyondGateway);
    probes += 2;
  }
  const double elapsedNs =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count();
  const double after = ResidentMb();
  const double everyProbeMb = probes * (sizeof(int64_t) + sizeof(int32_t)) / 1048576.0;
  std::printf(
      "line graph model, %lld days, %llu probes: %.0f ns per probe; model %.2f MB "
      "(upper bound), resident growth %.2f MB   reference: every probe kept %.1f MB\n",
      static_cast<long long>(days), static_cast<unsigned long long>(probes),
      elapsedNs / double(probes), graph.MemoryBytes() / 1048576.0, after - before, everyProbeMb);
  std::printf("  kept: %zu columns of %lld s, %zu outages\n", graph.session().columnCount(),
              static_cast<long long>(graph.session().columnSeconds()), graph.outages().size());
  return 0;
}
