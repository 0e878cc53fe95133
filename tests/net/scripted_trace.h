// A scripted network for the trace engine: hops that answer as a table says, a list that
// records what it is told, and a resolver that knows a few names.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "net/trace_route.h"

namespace qv::test {

inline constexpr uint32_t kDestination = 0x0200a8c0;  // 192.168.0.2, network byte order
inline constexpr char kDestinationText[] = "192.168.0.2";

// 10.0.0.<n> in network byte order.
inline uint32_t Router(uint8_t n) { return 0x0000000a | uint32_t(n) << 24; }

inline EchoReply Answer(uint32_t from, uint32_t status, uint32_t rttMs) {
  EchoReply reply;
  reply.address = from;
  reply.status = status;
  reply.roundTripTime = rttMs;
  return reply;
}

inline EchoReply TimedOut() { return Answer(0, ip_status::kReqTimedOut, 0); }

// Every request it was given (with a copy of its data), answered by `answer(ttl)`.
struct ScriptedHops {
  struct Sent {
    EchoRequest request;
    std::string data;
  };
  std::function<EchoOutcome(const EchoRequest&, EchoReply&, const WakeEvent&)> answer;
  std::vector<Sent> sent;

  HopProber prober() {
    return [this](const EchoRequest& request, EchoReply& reply, const WakeEvent& cancel) {
      sent.push_back({request, std::string(request.payload)});
      return answer(request, reply, cancel);
    };
  }

  // Hops answer by TTL from `replies` (missing ones time out).
  static std::function<EchoOutcome(const EchoRequest&, EchoReply&, const WakeEvent&)> ByTtl(
      std::map<int, EchoReply> replies) {
    return [replies](const EchoRequest& request, EchoReply& reply, const WakeEvent&) {
      const auto found = replies.find(request.ttl);
      reply = found != replies.end() ? found->second : TimedOut();
      return EchoOutcome::Finished;
    };
  }
};

class RecordingList : public TraceList {
 public:
  void Clear() override {
    ++clears;
    lines.clear();
  }
  bool Exists() override { return exists; }
  void AppendLine(const std::string& line) override { lines.push_back(line); }

  bool exists = true;
  int clears = 0;
  std::vector<std::string> lines;
};

struct ScriptedServices {
  ScriptedHops hops;
  std::vector<std::string> messages;
  std::vector<std::string> lookups;

  TraceServices services() {
    TraceServices s;
    s.prober = hops.prober();
    s.resolve = [this](std::string_view host, const WakeEvent*) -> std::optional<Ipv4Address> {
      lookups.emplace_back(host);
      if (host == "dest.test" || host == kDestinationText) {
        return Ipv4Address{kDestination, kDestinationText};
      }
      return std::nullopt;
    };
    s.showMessage = [this](std::string_view text) { messages.emplace_back(text); };
    s.hopWaitMs = 50;
    return s;
  }
};

}  // namespace qv::test
