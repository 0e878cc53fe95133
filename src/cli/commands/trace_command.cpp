/*
 * Implements `trace`: it parses HOST and its options, checks that ICMP and the target are usable,
 * then runs TraceRoute with each hop line streamed to standard output. The option handlers fill
 * TraceOptions, and the first error text ends parsing and is printed with a hint. Trace ties
 * together a StopSignal that TraceRoute checks, an OutputChannel on standard output, and
 * TerminalList, which writes hop lines and requests a stop once the reader is gone. The
 * stop-signal handler requests both the trace stop and the output stop. Exits: 0 finished, 1 not
 * traced, 2 usage or no ICMP, 130 stopped.
 */
#include "cli/commands/trace_command.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cli/command_args.h"
#include "cli/output_channel.h"
#include "cli/stop_signals.h"
#include "cli/visible_text.h"
#include "core/settings_store.h"
#include "net/hop_row.h"
#include "core/target_check.h"
#include "net/trace_route.h"
#include "platform/fs.h"
#include "platform/icmp.h"
#include "platform/text_encoding.h"

namespace qv::cli {
namespace {

constexpr int kNotTraced = 1;
constexpr int kUsageError = 2;
constexpr int kStopped = 130;  // as a shell reports a command ended by SIGINT

constexpr char kUsage[] =
    "Usage: quorvane trace [--size N] [--dir DIR] HOST\n"
    "Trace the route to HOST (a name, an IPv4 or an IPv6 address): ICMP echo requests with\n"
    "a TTL (hop limit) rising from 1, one line per hop, until HOST itself answers or after\n"
    "TTL 255.\n"
    "\n"
    "  -s, --size N   echo data size in bytes, 32 to 128 (others are clamped); without it\n"
    "                 the size stored in DIR/ini.ini (key tracert, clamped alike), else 32\n"
    "  -d, --dir DIR  directory holding ini.ini (default: current directory)\n"
    "  -4, --ipv4, -6, --ipv6\n"
    "                 a name resolves to IPv4 or IPv6 only (default: IPv4, else IPv6)\n"
    "  -h, --help     show this help and exit\n"
    "\n"
    "Each hop waits up to 2.4 s for an answer; a hop that does not answer, or answers\n"
    "after more than 1200 ms, reads \"*\" and \"超时\". Ctrl-C stops the trace at once.\n";

struct TraceOptions {
  std::string host;
  std::optional<int32_t> dataSize;  // none: the stored size
  std::string directory = ".";      // GBK
  FamilyChoice family = FamilyChoice::Ipv4First;  // -4 / -6
  bool help = false;
  std::string error;  // UTF-8; empty when the command line is good
};

// Accepts decimal text only. strtol also takes leading spaces and a sign, so " +64" is 64.
std::optional<int32_t> WholeNumber(const char* text) {
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // errno catches overflow of long, end == text rejects an empty or non-numeric start, and *end
  // rejects trailing text such as "12abc".
  if (errno != 0 || end == text || *end != '\0') return std::nullopt;
  // Far outside 32..128 either way; the trace clamps it.
  return int32_t(value < -1000000 ? -1000000 : value > 1000000 ? 1000000 : value);
}

// Each code equals its short letter.
enum : int { kSize = 's', kDir = 'd', kHelp = 'h', kIpv4 = '4', kIpv6 = '6' };

constexpr ArgOption kOptions[] = {{"size", kSize, true},
                                  {"dir", kDir, true},
                                  {"help", kHelp, false},
                                  {"ipv4", kIpv4, false},
                                  {"ipv6", kIpv6, false}};

std::string ApplyTraceOption(int code, const char* value, TraceOptions& o) {
  switch (code) {
    case kSize:
      if (const auto size = WholeNumber(value)) {
        o.dataSize = *size;
        return {};
      }
      return "not a number: " + std::string(value);
    case kDir:
      if (auto directory = GbkPath(value)) {
        o.directory = std::move(*directory);
        return {};
      }
      return "invalid value '" + std::string(value) +
             "' for --dir: a directory whose name GBK can write";
    case kHelp:
      o.help = true;
      return {};
    case kIpv4:
    case kIpv6:
      // The last of -4 and -6 wins: `-4 -6` gives Ipv6Only.
      o.family = code == kIpv4 ? FamilyChoice::Ipv4Only : FamilyChoice::Ipv6Only;
      return {};
  }
  return {};
}

std::string TraceMistake(const ArgMistake& mistake) {
  if (mistake.kind == ArgMistake::Kind::Unknown) {
    return "unrecognized option '" + mistake.typed + "'";
  }
  // Only size and dir take values, so every other ValueMissing mistake is --dir.
  return mistake.code == kSize ? "option '--size' needs a number"
                               : "option '--dir' needs a directory";
}

TraceOptions ParseTraceOptions(int argc, char* argv[]) {
  TraceOptions o;
  o.error =
      ReadArguments(argc, argv, kOptions,
                    {[&o](int code, const char* value) { return ApplyTraceOption(code, value, o); },
                     [&o](const char* text) {
                       // A second operand is an error; the first host is kept.
                       if (!o.host.empty()) return "one host only: " + std::string(text);
                       o.host = text;
                       return std::string();
                     },
                     TraceMistake});
  // The missing-host error is added only when nothing else failed and help was not asked.
  if (o.error.empty() && !o.help && o.host.empty()) o.error = "which host? (quorvane trace HOST)";
  return o;
}

// The hop lines on standard output as they come; the terminal cannot be cleared. A reader
// that has gone (`| head -1`) stops the trace.
class TerminalList : public TraceList {
 public:
  TerminalList(OutputChannel& out, StopSignal& stop) : out_(out), stop_(stop) {}
  // Lines already written to a terminal cannot be taken back, so Clear does nothing and Exists
  // always answers true.
  void Clear() override {}
  bool Exists() override { return true; }
  void AppendLine(const std::string& line) override {
    // Only a lost reader stops the trace; other outcomes of the write are ignored here.
    if (out_.Write(GbkToUtf8(line) + "\n") == OutputChannel::Outcome::Lost) stop_.Request();
  }

 private:
  OutputChannel& out_;
  StopSignal& stop_;
};

void PrintMessage(std::string_view gbkText) {
  std::fprintf(stderr, "quorvane: %s\n", GbkToUtf8(gbkText).c_str());
}

// The size the trace window would open with: the stored `tracert`, clamped, 32 without one.
// A settings file that cannot be read is left alone and the default used.
int32_t StoredDataSize(const std::string& directory) {
  const SettingsStore store(JoinPath(directory, kSettingsFileName));
  // On a read problem, a note goes to standard error and kTraceMinDataSize is used; the file is
  // not written.
  if (const std::string problem = store.ReadProblem(); !problem.empty()) {
    std::fprintf(stderr, "quorvane trace: cannot read the settings file %s: %s; using %d bytes\n",
                 VisibleUtf8(GbkToUtf8(store.path())).c_str(), problem.c_str(), kTraceMinDataSize);
    return kTraceMinDataSize;
  }
  // A missing key reads as "32", and TraceDataSizeFromText then clamps the stored value.
  return TraceDataSizeFromText(store.ReadSetting(kTraceSizeSettingKey, "32"));
}

int Trace(const TraceOptions& o) {
  // A --size value takes precedence, and the settings file is then not opened at all.
  const int32_t dataSize = o.dataSize ? *o.dataSize : StoredDataSize(o.directory);
  StopSignal stop;
  TraceServices services;
  services.showMessage = PrintMessage;
  services.resolveAddress = SystemAddressResolver(o.family);
  // Flushed before the channel writes straight to the descriptor, so nothing still held in stdio's
  // buffer comes out after the hop lines.
  std::fflush(stdout);
  OutputChannel out(STDOUT_FILENO);
  TerminalList list(out, stop);
  HopTable hops;
  // Held to the end, so that a stop also ends a wait for a reader that takes nothing.
  const StopSignals signals([&] {
    stop.Request();
    out.RequestStop();
  });
  // TraceRoute fills hops and calls list.AppendLine for each hop, checking stop as it goes.
  const TraceResult result = TraceRoute(o.host, dataSize, hops, list, stop, services);
  // Runs on every outcome, before the result is acted on.
  WaitForAbandonedEchoes();
  switch (result.end) {
    case TraceEnd::Finished:
      if (stop.Requested()) break;  // came while the last hop's line waited for the reader
      // Written through the same channel as the hops, so it follows them: a rowCount of 1 gives "1
      // hop", 7 gives "7 hops".
      out.Write(std::to_string(result.rowCount) + (result.rowCount == 1 ? " hop\n" : " hops\n"));
      return 0;
    case TraceEnd::Failed:
      PrintMessage(result.errorText);
      return kNotTraced;
    case TraceEnd::Unresolved:
      return kNotTraced;  // ResolveHost has said why
    case TraceEnd::Stopped:
      break;
  }
  // Both a Stopped end and a stop that arrived after a finished trace end here with 130.
  return kStopped;
}

}  // namespace

int RunTraceCommand(int argc, char* argv[]) {
  const TraceOptions o = ParseTraceOptions(argc, argv);
  if (!o.error.empty()) {
    std::fprintf(stderr, "quorvane trace: %s\nTry 'quorvane trace --help' for more information.\n",
                 VisibleUtf8(o.error).c_str());
    return kUsageError;
  }
  if (o.help) return std::fputs(GbkToUtf8(kUsage).c_str(), stdout), 0;
  // ICMP being unavailable is treated as a usage-level failure (2), checked before the host is
  // looked at.
  if (const std::string problem = IcmpUnavailableReason(); !problem.empty()) {
    std::fprintf(stderr, "quorvane trace: %s\n", problem.c_str());
    return kUsageError;
  }
  if (const TargetProblem problem = CheckTarget(o.host, o.family, Icmp6UnavailableReason);
      problem != TargetProblem::None) {
    // An Ipv6Unavailable reason is already UTF-8; the other problem texts are GBK and are
    // converted.
    const std::string why = problem == TargetProblem::Ipv6Unavailable
                                ? Icmp6UnavailableReason()
                                : GbkToUtf8(TargetProblemText(problem, o.host));
    std::fprintf(stderr, "quorvane trace: %s\n", VisibleUtf8(why).c_str());
    return kNotTraced;
  }
  return Trace(o);
}

}  // namespace qv::cli
