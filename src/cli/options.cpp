/*
 * Parses the terminal edition's command line and builds its help text. ReadArguments gets the
 * option table and three callbacks: Apply for each recognized option, one for a stray argument,
 * and Mistake for an unknown option or a missing value. Apply checks each value and fills Options,
 * returning an error text or nothing. UsageText appends the registered subcommands to the fixed
 * help.
 */
#include "cli/options.h"

#include <sstream>
#include <string_view>
#include <utility>

#include "cli/command_args.h"
#include "cli/subcommands.h"
#include "cli/visible_text.h"
#include "platform/text_encoding.h"

namespace qv::cli {
namespace {

// Codes for the options that have no short letter, counting up from kLongOnlyOption; Apply
// switches on them alongside the short letters.
enum LongOnly {
  kLog = kLongOnlyOption,
  kNoLog,
  kRecord,
  kThreshold,
  kIgnore,
  kSize,
  kPlain,
  kReport,
  kJson,
  kMetricsListen,
  kMetricsFile,
  kWaitGateway,
  kRouteWatch,
  kNoRouteWatch
};

// Each entry gives the long name, the code Apply receives (the short letter where there is one)
// and whether the option takes a value.
const ArgOption kOptions[] = {
    {"dir", 'd', true},
    {"gateway", 'g', true},
    {"outer", 'o', true},
    {"count", 'c', true},
    {"ipv4", '4', false},
    {"ipv6", '6', false},
    {"log", kLog, false},
    {"no-log", kNoLog, false},
    {"record", kRecord, true},
    {"threshold", kThreshold, true},
    {"ignore", kIgnore, true},
    {"size", kSize, true},
    {"plain", kPlain, false},
    {"report", kReport, false},
    {"json", kJson, false},
    {"metrics-listen", kMetricsListen, true},
    {"metrics-file", kMetricsFile, true},
    {"wait-gateway", kWaitGateway, false},
    {"route-watch", kRouteWatch, false},
    {"no-route-watch", kNoRouteWatch, false},
    {"help", 'h', false},
    {"version", 'V', false},
};

// "gateway-ping,outer-timeout", "all" or "none".
std::optional<std::array<bool, 4>> RecordList(std::string_view text) {
  // The order matches the four flags of Options::record, so a name's index is the flag it sets.
  static constexpr std::string_view kNames[] = {"gateway-ping", "gateway-timeout", "outer-ping",
                                                "outer-timeout"};
  // "all" and "none" count only as the whole text: "all,outer-ping" fails, since "all" is no
  // single name.
  if (text == "all") return std::array<bool, 4>{true, true, true, true};
  std::array<bool, 4> chosen{};
  if (text == "none") return chosen;
  // "gateway-ping,outer-timeout" gives true, false, false, true; a repeated name is accepted, a
  // trailing comma just ends the loop, but an empty name at the front or between commas is unknown
  // and refuses the list.
  while (!text.empty()) {
    const size_t comma = text.find(',');
    const std::string_view name = text.substr(0, comma);
    bool known = false;
    for (size_t i = 0; i < 4; ++i) {
      // Sets the flag and marks the name known in one assignment.
      if (name == kNames[i]) chosen[i] = known = true;
    }
    if (!known) return std::nullopt;
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
  }
  return chosen;
}

// For example "invalid value '5' for --ignore: 0, 1, 2 or 3".
std::string Invalid(const char* option, const char* value, const char* expected) {
  return std::string("invalid value '") + value + "' for " + option + ": " + expected;
}

// Applies one option; returns an error message or the empty text.
std::string Apply(int code, const char* arg, Options& o) {
  switch (code) {
    case 'd':
      // GbkPath gives nothing for a directory name GBK cannot write, and the option is then
      // refused.
      if (auto directory = GbkPath(arg)) {
        o.directory = std::move(*directory);
      } else {
        return Invalid("--dir", arg, "a directory whose name GBK can write");
      }
      break;
    // The addresses are stored in ini.ini as given: a line break would end the line there and
    // write what follows as a key of its own.
    case 'g':
      if (HoldsControls(arg)) {
        return Invalid("--gateway", arg, "an address without control characters");
      }
      o.gateway = Utf8ToGbk(arg);
      break;
    case 'o':
      if (HoldsControls(arg)) {
        return Invalid("--outer", arg, "a host name or address without control characters");
      }
      o.outer = Utf8ToGbk(arg);
      break;
    case 'c': {
      // The range starts at 1, so the 0 that means running until stopped cannot be given here,
      // only left as the default.
      auto n = NumberIn(arg, 1, 2147483647);
      if (!n) return Invalid("--count", arg, "a whole number of probes, 1 or more");
      o.count = *n;
      break;
    }
    // Both options set the same optional, so whichever is applied last stands.
    case kLog:
      o.logging = true;
      break;
    case kNoLog:
      o.logging = false;
      break;
    case kRecord:
      o.record = RecordList(arg);
      if (!o.record) {
        return Invalid("--record", arg,
                       "a comma list of gateway-ping, gateway-timeout, outer-ping, "
                       "outer-timeout, or all, or none");
      }
      break;
    case kThreshold:
      o.thresholdMs = ThresholdArg(arg);
      if (!o.thresholdMs)
        return Invalid("--threshold", arg, "a whole number of milliseconds, 1 or more");
      break;
    case kIgnore:
      o.ignoreCount = NumberIn(arg, 0, 3);
      if (!o.ignoreCount) return Invalid("--ignore", arg, "0, 1, 2 or 3");
      break;
    case kSize:
      o.packetSize = NumberIn(arg, 32, 1024);
      if (!o.packetSize) return Invalid("--size", arg, "bytes from 32 to 1024");
      break;
    case kPlain:
      o.plain = true;
      break;
    case kReport:
      o.report = true;
      break;
    case kJson:
      o.fleet.json = true;
      break;
    case kMetricsListen:
      // ParseListenAddress refuses port 0, so "0" or "host:0" end here.
      o.fleet.metricsListen = ParseListenAddress(arg);
      if (!o.fleet.metricsListen) {
        return Invalid("--metrics-listen", arg, "PORT or ADDR:PORT, the port from 1 to 65535");
      }
      break;
    case kMetricsFile:
      // Only an empty path is refused; unlike --dir it is not converted to GBK.
      if (*arg == '\0') return Invalid("--metrics-file", arg, "a file path");
      o.fleet.metricsFile = arg;  // a path of the file system, kept in its own encoding
      break;
    // -4 and -6 set the same field, so the later one wins.
    case '4':
      o.family = FamilyChoice::Ipv4Only;
      break;
    case '6':
      o.family = FamilyChoice::Ipv6Only;
      break;
    case kWaitGateway:
      o.waitGateway = true;
      break;
    case kRouteWatch:
    // Both options share a case, and the flag records which of them came.
    case kNoRouteWatch:
      o.routeWatch = code == kRouteWatch;
      break;
    // Help and version only set flags here; parsing goes on after them.
    case 'h':
      o.help = true;
      break;
    case 'V':
      o.version = true;
      break;
  }
  return {};
}

// An unknown option gives "unrecognized option '--x'"; any other kind of mistake is reported as a
// missing argument.
std::string Mistake(const ArgMistake& mistake) {
  return mistake.kind == ArgMistake::Kind::Unknown
             ? "unrecognized option '" + mistake.typed + "'"
             : "option '" + mistake.typed + "' requires an argument";
}

}  // namespace

ParsedOptions ParseOptions(int argc, char* const argv[]) {
  ParsedOptions parsed;
  // Apply writes straight into parsed.options through the captured reference, and the text
  // ReadArguments returns becomes the error.
  parsed.error = ReadArguments(
      argc, argv, kOptions,
      {[&parsed](int code, const char* value) { return Apply(code, value, parsed.options); },
       [](const char* text) { return std::string("unexpected argument '") + text + "'"; },
       Mistake});
  return parsed;
}

std::string UsageText() {
  std::ostringstream out;
  // The ranges in this text match the checks in Apply: --ignore 0-3, --size 32-1024, ports
  // 1-65535.
  out << "Usage: quorvane [OPTION]...\n"
         "       quorvane COMMAND [ARG]...\n"
         "Watch the stability of a network line: ping the gateway and an outer host once a\n"
         "second, sort every reply into latency buckets, record episodes of high ping and of\n"
         "time-outs, and write a log directory per session. Ctrl-C stops the session.\n"
         "\n"
         "  -d, --dir DIR        directory holding ini.ini and log/ (default: current directory)\n"
         "  -g, --gateway ADDR   gateway address; stored in ini.ini as gway_ip\n"
         "  -o, --outer HOST     outer host name or address; stored in ini.ini as outer_ip\n"
         "  -c, --count N        probe each target N times, then stop\n"
         "  -4, --ipv4, -6, --ipv6\n"
         "                       names resolve to IPv4 or IPv6 only (default: IPv4, else\n"
         "                       IPv6; ini.ini key ip_version=4 or 6)\n"
         "      --log, --no-log  write the session's log directory, or do not\n"
         "      --record LIST    episodes to record: a comma list of gateway-ping,\n"
         "                       gateway-timeout, outer-ping, outer-timeout; or all; or none\n"
         "      --threshold MS   a reply slower than MS is a high ping (both targets)\n"
         "      --ignore N       calm replies (0-3) an episode ignores before it ends\n"
         "      --size BYTES     ICMP data size, 32-1024 (both targets)\n"
         "      --plain          one line per probe, also on a terminal\n"
         "      --wait-gateway   with no gateway given, stored or on an adapter, wait for an\n"
         "                       adapter to have one (scanned every 5 s) instead of refusing\n"
         "      --report         at the stop, write the session's report (HTML) beside its\n"
         "                       log directory (see 'quorvane report --help')\n"
         "      --json           one JSON object per line instead: the start, every probe,\n"
         "                       every episode opened and closed, the stop with its figures\n"
         "      --metrics-listen [ADDR:]PORT\n"
         "                       serve Prometheus metrics at http://ADDR:PORT/metrics\n"
         "                       (ADDR 127.0.0.1 unless given)\n"
         "      --metrics-file PATH\n"
         "                       rewrite PATH with the same metrics after every probe, for\n"
         "                       node_exporter's textfile collector (atomically: temporary\n"
         "                       file in the same directory, then a rename)\n"
         "      --no-route-watch, --route-watch\n"
         "                       with logging on, the route to the outer host is traced and\n"
         "                       its hops probed (about 1 packet a second, at most 4) so\n"
         "                       that each outage is placed on a hop; on unless ini.ini\n"
         "                       says route_watch=0 or --no-route-watch is given\n"
         "  -h, --help           show this help and exit\n"
         "  -V, --version        show the version and exit\n"
         "\n"
         "Without options the settings of ini.ini apply; the options other than the two\n"
         "addresses hold for this run only. With no gateway given or stored, the run uses\n"
         "the first gateway other than 0.0.0.0 that 'quorvane gateways' lists. Sending ICMP\n"
         "needs root, the CAP_NET_RAW capability, or a group inside\n"
         "net.ipv4.ping_group_range.\n";
  // The command list appears only when subcommands exist.
  if (!Subcommands().empty()) {
    out << "\nCommands ('quorvane COMMAND --help' tells more):\n";
    for (const Subcommand& command : Subcommands()) {
      // Names are padded to a 19-character column: a 7-letter name gets 12 spaces, and a name of
      // 19 or more gets one, so the summary never touches it.
      out << "  " << command.name
          << std::string(command.name.size() < 19 ? 19 - command.name.size() : 1, ' ')
          << command.summary << "\n";
    }
  }
  return out.str();
}

}  // namespace qv::cli
