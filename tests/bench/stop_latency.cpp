// stop_latency ADDRESS [STOPS]: how long a stop takes while both workers wait for replies
// that never come (ADDRESS must drop echo requests silently). Each stop comes at a random
// moment of the 5 s reply wait; the figure is the time from RequestStop until both workers
// have ended. The reference is the same stop with probes that do not watch the stop signal,
// which is how long a stop took before probes could be cut short.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/session.h"
#include "platform/icmp.h"

namespace {

using Clock = std::chrono::steady_clock;

class SilentView : public qv::SessionView {
 public:
  void ShowProbe(qv::ProbeUpdate) override {}
  void ClearTarget(qv::ProbeTarget) override {}
  void AppendLog(qv::ProbeTarget, std::string_view) override {}
  void EnableRecordButton(qv::ProbeTarget, qv::EpisodeKind) override {}
  void WorkersEnded() override {}
  void LoggingFailed() override {}
};

// The probe as it was: deaf to the stop until its reply or time-out.
qv::Prober DeafProber() {
  return [](std::string& target, std::string_view payload, qv::EchoReply& reply,
            std::string& statusText, const qv::WakeEvent&) {
    return qv::ProbeOnce(target, payload, reply, 5000, true, statusText, nullptr);
  };
}

std::vector<double> MeasureStops(const std::string& address, int stops, bool deaf) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> moment(50, 4950);
  std::vector<double> ms;
  SilentView view;
  qv::SessionServices services;
  services.programDirectory = ".";
  if (deaf) services.prober = DeafProber();
  qv::Session session(view, services);
  for (int i = 0; i < stops; ++i) {
    qv::SessionSettings settings;
    settings.gatewayAddress = settings.outerAddress = address;
    session.Start(settings);
    std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
    const auto before = Clock::now();
    session.RequestStop();
    while (!session.WorkersEnded()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - before).count());
    session.FinishStop();
  }
  return ms;
}

void Print(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-34s stops %3zu   median %8.1f ms   max %8.1f ms\n", what, ms.size(),
              ms[ms.size() / 2], ms.back());
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: stop_latency ADDRESS [STOPS]\n");
    return 64;
  }
  const int stops = argc > 2 ? std::atoi(argv[2]) : 50;
  Print("stop, probes watch the stop", MeasureStops(argv[1], stops, false));
  Print("reference: probes deaf to the stop", MeasureStops(argv[1], std::max(stops / 5, 3), true));
  std::printf("goal: median <= 20 ms, max <= 100 ms\n");
  qv::WaitForAbandonedEchoes();
  return 0;
}
