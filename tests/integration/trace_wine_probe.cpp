// trace_wine_probe HOST [WAIT_MS [STOP_AFTER_LINES]]: one route trace through the Windows ICMP
// service, for tests/hosts/wine-trace.sh, which runs it under Wine inside a lab's client
// namespace. With STOP_AFTER_LINES, the trace is asked to stop from another thread a moment
// after that many lines, while the next hop's probe waits, as a closing trace window does.
// Standard output (GBK): each hop line as it comes, each message as "message: TEXT", then
// "end: finished|failed|unresolved|stopped ROWS ERROR_TEXT". Standard error: "probe: STATUS RTT"
// for each answered probe, what the ICMP service reported.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "net/trace_route.h"

namespace {

class PrintedList : public qv::TraceList {
 public:
  PrintedList(qv::StopSignal& stop, int stopAfterLines) : stop_(stop), stopAfter_(stopAfterLines) {}
  ~PrintedList() override {
    if (stopper_.joinable()) stopper_.join();
  }
  void Clear() override {}
  bool Exists() override { return true; }
  void AppendLine(const std::string& line) override {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    if (++lines_ != stopAfter_) return;
    // A moment later the next hop's request is out and its reply awaited.
    stopper_ = std::thread([this] {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      stop_.Request();
    });
  }

 private:
  qv::StopSignal& stop_;
  const int stopAfter_;
  int lines_ = 0;
  std::thread stopper_;
};

const char* EndName(qv::TraceEnd end) {
  switch (end) {
    case qv::TraceEnd::Finished:
      return "finished";
    case qv::TraceEnd::Failed:
      return "failed";
    case qv::TraceEnd::Unresolved:
      return "unresolved";
    case qv::TraceEnd::Stopped:
      return "stopped";
  }
  return "?";
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fputs("usage: trace_wine_probe HOST [WAIT_MS [STOP_AFTER_LINES]]\n", stderr);
    return 64;
  }
  qv::TraceServices services;
  if (argc > 2) services.hopWaitMs = uint32_t(std::atoi(argv[2]));
  services.prober = [system = services.prober](const qv::EchoRequest& request, qv::EchoReply& reply,
                                               const qv::WakeEvent& cancel) {
    const qv::EchoOutcome outcome = system(request, reply, cancel);
    if (reply.address != 0)
      std::fprintf(stderr, "probe: %u %u\n", reply.status, reply.roundTripTime);
    return outcome;
  };
  services.showMessage = [](std::string_view text) {
    std::printf("message: %.*s\n", int(text.size()), text.data());
  };
  qv::StopSignal stop;
  PrintedList list(stop, argc > 3 ? std::atoi(argv[3]) : 0);
  qv::HopTable hops;
  const qv::TraceResult result = qv::TraceRoute(argv[1], 32, hops, list, stop, services);
  std::printf("end: %s %d %s\n", EndName(result.end), int(result.rowCount),
              result.errorText.c_str());
  qv::WaitForAbandonedEchoes();
  return 0;
}
