// The route trace: echo requests with a rising TTL, one hop line per probe.
//
// The trace window runs TraceRoute on a worker thread of its own:
//   - its list box behind a TraceList whose calls are carried out on the UI thread, each
//     before it returns (Exists answers false once the window is gone);
//   - a MessageSink that shows a message box ("信息：", no owner);
//   - one StopSignal per trace, requested when the window closes: the trace then ends at once
//     (TraceEnd::Stopped), a pending probe included, and no line is written after it.
// The terminal edition prints the lines instead and stops on Ctrl-C.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/stop_signal.h"
#include "net/hop_row.h"
#include "net/probe_hop.h"
#include "net/probe_hop6.h"
#include "net/resolve_host.h"

namespace qv {

inline constexpr std::string_view kNoSocketServicesError = "不能初始化Windows套接字";
inline constexpr std::string_view kNoIcmpError = "不能打开Icmp文件句柄";
inline constexpr int32_t kMaxTraceTtl = 255;

// Where the hop lines go: the trace window's list box, or the terminal.
class TraceList {
 public:
  virtual ~TraceList() = default;
  virtual void Clear() = 0;
  virtual bool Exists() = 0;                             // false once the window is closed
  virtual void AppendLine(const std::string& line) = 0;  // GBK, no line break
};

// What a trace uses of the outside world; tests replace the parts they script.
struct TraceServices {
  HopProber prober = SystemHopProber();
  HostResolver resolve = SystemResolver();
  MessageSink showMessage;  // ResolveHost's messages; empty: not shown
  uint32_t hopWaitMs = kHopWaitMs;
  // Set, it resolves the host in place of `resolve` and may give an IPv6 address, which is
  // then traced over hop limits with `prober6`. Unset, the trace is IPv4 only.
  AddressResolver resolveAddress;
  Hop6Prober prober6 = SystemHop6Prober();
};

enum class TraceEnd {
  Finished,    // the destination answered, or the TTL 255 probe was sent
  Failed,      // errorText says why; the window shows it as a notice
  Unresolved,  // the host did not resolve: the message has been shown, nothing was sent
  Stopped,     // the stop signal ended it; nothing was written after the stop
};

struct TraceResult {
  TraceEnd end = TraceEnd::Finished;
  int32_t rowCount = -1;  // rows in the HopTable when the trace ran (at least 1 when
                          // Finished); -1 when Failed or Unresolved
  std::string errorText;  // Failed: kNoSocketServicesError or kNoIcmpError
};

// Traces the route to `host` (a name or dotted address, as typed) with `dataSize` bytes of
// data (clamped to 32..128): empties `hops` and clears `list`, resolves the host (showing
// ResolveHost's message when it fails, and then sending nothing), then probes TTL 1, 2, ...
// up to 255 and appends each row to `hops` and its HopLine to `list` (while it exists) as
// soon as its probe ends. It stops after the row in which the destination itself answered.
TraceResult TraceRoute(std::string_view host, int32_t dataSize, HopTable& hops, TraceList& list,
                       const StopSignal& stop, const TraceServices& services = {});

}  // namespace qv
