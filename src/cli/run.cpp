#include "cli/run.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "cli/commands/gateways_command.h"
#include "cli/descriptor_limit.h"
#include "cli/diagnosis_options.h"
#include "cli/gateway_wait.h"
#include "cli/options.h"
#include "cli/output_channel.h"
#include "cli/outputs/fleet_outputs.h"
#include "cli/json_session.h"
#include "cli/outputs/route_watch_output.h"
#include "cli/outputs/session_report.h"
#include "cli/screen/final_report.h"
#include "cli/screen/terminal_kind.h"
#include "cli/screen/terminal_view.h"
#include "cli/session_driver.h"
#include "cli/session_end.h"
#include "cli/signal_mask.h"
#include "cli/subcommands.h"
#include "cli/visible_text.h"
#include "core/route_watch_setting.h"
#include "core/session.h"
#include "core/settings_store.h"
#include "core/target_check.h"
#include "platform/fs.h"
#include "platform/icmp.h"
#include "platform/text_encoding.h"
#include "util/conversions.h"
#include "util/text_ops.h"

namespace qv::cli {
namespace {

inline constexpr int kUsageError = 2;

int Fail(const std::string& utf8Message) {
  std::fprintf(stderr, "quorvane: %s\n", VisibleUtf8(utf8Message, true).c_str());
  return kUsageError;
}

// The ini settings with this run's options on top. Addresses given on the command line are
// stored, as typing them into the window's address boxes does. With no gateway given or
// stored, the first gateway of the machine's adapters serves this run (it is not stored).
MainSettings EffectiveSettings(const Options& o, const SettingsStore& store) {
  MainSettings s = LoadMainSettings(store);
  if (o.gateway) {
    s.gatewayAddress = *o.gateway;
    store.WriteSetting(SettingKey(ProbeTarget::Gateway, TargetSetting::Address), *o.gateway);
  }
  // Stored as typed, used trimmed (the session's start trims it the same way).
  s.gatewayAddress = TrimText(s.gatewayAddress);
  if (!o.gateway && s.gatewayAddress.empty()) s.gatewayAddress = GatewayFromAdapters();
  if (o.outer) {
    s.outerAddress = *o.outer;
    store.WriteSetting(SettingKey(ProbeTarget::Outer, TargetSetting::Address), *o.outer);
  }
  if (o.logging) s.logging = *o.logging;
  if (o.family) s.family = *o.family;
  for (size_t i = 0; i < 2; ++i) {
    if (o.record) {
      s.recordHighPing[i] = (*o.record)[2 * i];
      s.recordTimeout[i] = (*o.record)[2 * i + 1];
    }
    if (o.thresholdMs) s.thresholdText[i] = IntText(*o.thresholdMs);
    if (o.ignoreCount) s.highPingIgnore[i] = s.timeoutIgnore[i] = *o.ignoreCount;
    if (o.packetSize) s.packetSize[i] = *o.packetSize;
  }
  return s;
}

SessionSettings StartSettings(const MainSettings& s) {
  SessionSettings start;
  start.gatewayAddress = s.gatewayAddress;
  start.outerAddress = s.outerAddress;
  start.logging = s.logging;
  start.rules = {s.Rules(ProbeTarget::Gateway), s.Rules(ProbeTarget::Outer)};
  for (size_t i = 0; i < 2; ++i) start.packetSizeText[i] = IntText(s.packetSize[i]);
  start.family = s.family;
  return start;
}

// Why a target cannot be probed on this system at all (UTF-8), or nothing.
std::string TargetsProblem(const MainSettings& s) {
  for (const std::string& address : {s.gatewayAddress, s.outerAddress}) {
    const TargetProblem problem = CheckTarget(address, s.family, Icmp6UnavailableReason);
    if (problem == TargetProblem::Ipv6Unavailable) {
      return "cannot probe " + GbkToUtf8(address) + ": " + Icmp6UnavailableReason();
    }
    if (problem != TargetProblem::None) return GbkToUtf8(TargetProblemText(problem, address));
  }
  return {};
}

bool ColourWanted() {
  const char* noColor = std::getenv("NO_COLOR");
  return noColor == nullptr || *noColor == '\0';
}

// The live or plain screen as a session's front end: the route watch's hop table on the live
// screen, and at the end the final report (with the route watch's lines), the log directory
// and, with --report, the report's path (or why there is none).
class TerminalFront : public SessionFront {
 public:
  TerminalFront(const Options& o, const MainSettings& settings, FleetOutputs& outputs,
                LiveDiagnosis& diagnosis, const DiagnosisOptions& diagnosisOptions,
                OutputChannel& out, OutputChannel& errors)
      : view_(out, LiveWanted(o) ? ViewMode::Live : ViewMode::Plain,
              ColourWanted() && EscapesWanted(), {settings.gatewayAddress, settings.outerAddress}),
        options_(o),
        settings_(settings),
        outputs_(outputs),
        diagnosis_(diagnosis),
        diagnosisOptions_(diagnosisOptions),
        out_(out),
        errors_(errors) {
    view_.ShowFigures(&outputs.book());
    view_.ShowDiagnosis(&diagnosis);
  }

  SessionView& view() override { return view_; }
  // A standard output that is gone (| head, a hung-up terminal) stops the session too.
  void OnOutputLost(std::function<void()> onLost) override {
    view_.OnOutputLost(std::move(onLost));
  }
  void ShowRoute(const RouteWatchOutput& route) override {
    view_.ShowRouteTable([&route] { return RouteTableText(route.Figures(), route.unavailable()); });
  }
  void RunUntilWorkersEnded() override { view_.RunUntilWorkersEnded(); }
  bool Ended(Session& session, const std::vector<StopClosedEpisode>&,
             const RouteWatchOutput* route) override {
    view_.Finish();
    const FiguresSnapshot figures = outputs_.book().Snapshot();
    std::string report =
        FinalReportText({view_.Picture(ProbeTarget::Gateway), view_.Picture(ProbeTarget::Outer)},
                        session, &figures) +
        "\r\n" + DiagnosisReportText(diagnosis_.Finish());
    if (route) report += RouteReportText(*route);
    out_.Write(VisibleUtf8(GbkToUtf8(ReplaceAll(report, "\r\n", "\n")), true));
    if (!session.logDirectory().empty()) {
      out_.Write("log: " + VisibleUtf8(GbkToUtf8(session.logDirectory())) + "\n");
    }
    return !options_.report || WriteReportLine(session);
  }
  bool loggingHasFailed() override { return view_.loggingHasFailed(); }

 private:
  // A terminal that cannot draw escape sequences gets the plain lines, without colour.
  static bool EscapesWanted() { return TerminalTakesEscapes(std::getenv("TERM")); }
  static bool LiveWanted(const Options& o) {
    return !o.plain && isatty(STDOUT_FILENO) && EscapesWanted();
  }

  bool WriteReportLine(const Session& session) {
    const StopReport report = WriteReportAtStop(session.logDirectory(), diagnosisOptions_,
                                                {settings_.gatewayAddress, settings_.outerAddress});
    if (report.written) {
      out_.Write("report: " + VisibleUtf8(GbkToUtf8(report.path)) + "\n");
    } else {
      SayOnStandardError(errors_, VisibleUtf8(GbkToUtf8(report.problem)));
    }
    return report.written;
  }

  TerminalView view_;
  const Options& options_;
  const MainSettings& settings_;
  FleetOutputs& outputs_;
  LiveDiagnosis& diagnosis_;
  const DiagnosisOptions& diagnosisOptions_;
  OutputChannel& out_;
  OutputChannel& errors_;
};

int RunSession(const Options& o, const MainSettings& settings, bool watchRoute) {
  const std::array<std::string, 2> addresses = {settings.gatewayAddress, settings.outerAddress};
  const DiagnosisOptions diagnosisOptions =
      SessionDiagnosisOptions({settings.Rules(ProbeTarget::Gateway),
                               settings.Rules(ProbeTarget::Outer)});
  LiveDiagnosis diagnosis(diagnosisOptions);
  FleetOutputs outputs(addresses);
  outputs.FeedDiagnosis(diagnosis);  // before the metrics outputs open: served from the start
  if (const std::string problem = outputs.Open(o.fleet); !problem.empty()) return Fail(problem);
  SessionServices services;
  services.programDirectory = o.directory;
  services.probeLimit = o.count;
  // From here on both go through channels, which a stop never waits for.
  std::fflush(stdout);
  std::fflush(stderr);
  OutputChannel out(STDOUT_FILENO);
  OutputChannel errors(STDERR_FILENO);
  if (o.fleet.json) {
    return RunJsonSession(StartSettings(settings), services, outputs, out, errors, &diagnosis,
                          o.report ? &diagnosisOptions : nullptr, watchRoute);
  }
  TerminalFront front(o, settings, outputs, diagnosis, diagnosisOptions, out, errors);
  return DriveSession(front, StartSettings(settings), services, outputs, watchRoute, out,
                      errors);
}

}  // namespace

int Run(int argc, char* argv[], const char* version) {
  if (argc > 1) {
    if (const Subcommand* command = FindSubcommand(argv[1]))
      return command->run(argc - 1, argv + 1);
  }
  const ParsedOptions parsed = ParseOptions(argc, argv);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "quorvane: %s\nTry 'quorvane --help' for more information.\n",
                 VisibleUtf8(parsed.error).c_str());
    return kUsageError;
  }
  const Options& o = parsed.options;
  if (o.help) return std::fputs(UsageText().c_str(), stdout), 0;
  if (o.version) return std::printf("quorvane %s\n", version), 0;
  if (!FileExists(o.directory)) return Fail("no such directory: " + GbkToUtf8(o.directory));
  IgnoreFileSizeSignal();

  const SettingsStore store(JoinPath(o.directory, kSettingsFileName));
  // Refused rather than read as empty: the next write would replace the user's settings.
  if (const std::string problem = store.ReadProblem(); !problem.empty()) {
    return Fail("cannot read the settings file " + GbkToUtf8(store.path()) + ": " + problem);
  }
  MainSettings settings = EffectiveSettings(o, store);
  if (settings.gatewayAddress.empty() && o.waitGateway) {
    const std::optional<std::string> gateway = WaitForAdapterGateway();
    if (!gateway) return 0;  // stopped before there was anything to run
    settings.gatewayAddress = *gateway;
  }
  if (settings.gatewayAddress.empty()) {
    return Fail(GbkToUtf8(kEmptyGatewayMessage) + " (give one with --gateway ADDR)");
  }
  // Before the permission check, which itself needs a descriptor.
  if (const std::string warning = EnsureDescriptors(); !warning.empty()) {
    std::fprintf(stderr, "quorvane: %s\n", warning.c_str());
  }
  if (const std::string problem = IcmpUnavailableReason(); !problem.empty()) {
    return Fail(problem);
  }
  if (const std::string problem = TargetsProblem(settings); !problem.empty()) return Fail(problem);
  // The route watch needs the log directory and its own files: with logging only.
  const bool watchRoute = settings.logging && o.routeWatch.value_or(ReadRouteWatchSetting(store));
  return RunSession(o, settings, watchRoute);
}

}  // namespace qv::cli
