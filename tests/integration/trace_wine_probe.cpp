// trace_wine_probe HOST [WAIT_MS]: one route trace through the Windows ICMP service, for
// tests/hosts/wine-trace.sh, which runs it under Wine inside a lab's client namespace.
// Standard output (GBK): each hop line as it comes, each message as "message: TEXT", then
// "end: finished|failed|unresolved|stopped ROWS ERROR_TEXT".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "net/trace_route.h"

namespace {

class PrintedList : public qv::TraceList {
 public:
  void Clear() override {}
  bool Exists() override { return true; }
  void AppendLine(const std::string& line) override {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  }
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
  if (argc < 2) return std::fputs("usage: trace_wine_probe HOST [WAIT_MS]\n", stderr), 64;
  qv::TraceServices services;
  if (argc > 2) services.hopWaitMs = uint32_t(std::atoi(argv[2]));
  services.showMessage = [](std::string_view text) {
    std::printf("message: %.*s\n", int(text.size()), text.data());
  };
  PrintedList list;
  qv::HopTable hops;
  const qv::StopSignal stop;
  const qv::TraceResult result = qv::TraceRoute(argv[1], 32, hops, list, stop, services);
  std::printf("end: %s %d %s\n", EndName(result.end), int(result.rowCount),
              result.errorText.c_str());
  qv::WaitForAbandonedEchoes();
  return 0;
}
