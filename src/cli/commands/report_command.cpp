/*
 * Implements `report`: it parses LOGDIR, -o and --threshold into ReportOptions, works out the
 * diagnosis options and hands them to WriteReport. Parsing converts paths to GBK with GbkPath and
 * keeps only the first error text. Help is honoured only after a clean parse. Thresholds come from
 * --threshold, else from ini.ini two folders above LOGDIR, else the defaults, and a label naming
 * that source goes to the report. After writing, the path is printed with exit 0; NotASession maps
 * to 2 and any other failure to 1.
 */
#include "cli/commands/report_command.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cli/command_args.h"
#include "cli/outputs/session_report.h"
#include "cli/signal_mask.h"
#include "cli/visible_text.h"
#include "core/settings_store.h"
#include "platform/fs.h"
#include "platform/text_encoding.h"

namespace qv::cli {
namespace {

constexpr int kNotWritten = 1;
constexpr int kUsageError = 2;

constexpr char kUsage[] =
    "Usage: quorvane report LOGDIR [-o FILE] [--threshold MS]\n"
    "Write the report of the session whose log directory is LOGDIR (log/<yyyyMMddHHmmss>):\n"
    "one HTML page with both targets' figures, their latencies on one time axis, the\n"
    "episodes and, for each, whether the fault lay before the gateway or beyond it.\n"
    "\n"
    "  -o, --output FILE   where to write it (default: LOGDIR-报告.html, beside LOGDIR); a\n"
    "                      folder: that name inside it; a link, device or pipe is refused\n"
    "      --threshold MS  a reply slower than MS is a high ping, for both targets (default:\n"
    "                      each target's threshold in the ini.ini beside the log folder,\n"
    "                      as the session had it, else 500)\n"
    "  -h, --help          show this help and exit\n"
    "\n"
    "An existing file is never replaced: the report then takes the name with (2), (3)...\n"
    "Exit codes: 0 written (its path is printed), 1 not written, 2 bad command line or\n"
    "LOGDIR is not a session's log directory.\n";

struct ReportOptions {
  std::string directory;               // GBK
  std::string output;                  // GBK; empty: the default
  std::optional<int32_t> thresholdMs;  // given on the command line
  bool help = false;
  std::string error;  // UTF-8
};

// --threshold has no short letter, so its code starts at kLongOnlyOption (256) and cannot collide
// with a character code.
enum : int { kOutput = 'o', kHelp = 'h', kThreshold = kLongOnlyOption };

constexpr ArgOption kOptions[] = {
    {"output", kOutput, true}, {"threshold", kThreshold, true}, {"help", kHelp, false}};

constexpr char kOutputNeeded[] = "option '--output' needs a file name";
constexpr char kThresholdNeeded[] =
    "option '--threshold' needs a whole number of milliseconds, 1 or more";

std::string ApplyReportOption(int code, const char* value, ReportOptions& o) {
  switch (code) {
    case kOutput:
      // An empty value is refused as a missing name, because an empty o.output would otherwise
      // silently mean the default file.
      if (*value == '\0') return kOutputNeeded;
      if (auto output = GbkPath(value)) {
        o.output = std::move(*output);
        return {};
      }
      // The raw UTF-8 value goes into the message; RunReportCommand passes the message through
      // VisibleUtf8 before printing it.
      return "a file name GBK cannot write: " + std::string(value);
    case kThreshold:
      // ThresholdArg gives nothing outside 1 to 2^31-1. The field is then empty and the error text
      // ends parsing.
      o.thresholdMs = ThresholdArg(value);  // the session's range
      return o.thresholdMs ? std::string() : kThresholdNeeded;
    case kHelp:
      o.help = true;
      return {};
  }
  return {};
}

std::string TakeDirectory(const char* text, ReportOptions& o) {
  // A second operand is an error, not a replacement for the first.
  if (!o.directory.empty()) return "one log directory only: " + std::string(text);
  if (auto directory = GbkPath(text)) {
    o.directory = std::move(*directory);
    return {};
  }
  return "a directory name GBK cannot write: " + std::string(text);
}

std::string ReportMistake(const ArgMistake& mistake) {
  if (mistake.kind == ArgMistake::Kind::Unknown) {
    return "unrecognized option '" + mistake.typed + "'";
  }
  // Only output and threshold take values, so a ValueMissing mistake that is not kOutput must be
  // --threshold.
  return mistake.code == kOutput ? kOutputNeeded : kThresholdNeeded;
}

ReportOptions ParseReportOptions(int argc, char* argv[]) {
  ReportOptions o;
  o.error = ReadArguments(
      argc, argv, kOptions,
      {[&o](int code, const char* value) { return ApplyReportOption(code, value, o); },
       [&o](const char* text) { return TakeDirectory(text, o); }, ReportMistake});
  // The missing-directory error is added only when nothing else failed and help was not asked, so
  // `report -h` alone succeeds.
  if (o.error.empty() && !o.help && o.directory.empty()) {
    o.error = "which log directory? (quorvane report LOGDIR)";
  }
  return o;
}

// The folder that holds `path`, as a path ("." for a bare name).
std::string ParentOf(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const size_t slash = path.rfind('/');
  // A bare "." or ".." has its parent above it, so "/.." is appended: ".." becomes "../..". Any
  // other bare name, such as "log", has "." as its parent.
  if (slash == std::string_view::npos)
    return path == "." || path == ".." ? std::string(path) + "/.." : ".";
  // For "/x", the slash at index 0 gives "/". For "a/b/", the trailing slash is stripped first,
  // giving "a".
  return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

// A session's directory is <program directory>/log/<start time>; the settings it ran with are
// in <program directory>/ini.ini.
std::string SettingsBeside(std::string_view sessionDirectory) {
  // Two steps up. For example, "/opt/q/log/S" becomes "/opt/q/log", then "/opt/q", and the result
  // is "/opt/q/ini.ini". For "log/S" the result is "./ini.ini".
  return JoinPath(ParentOf(ParentOf(sessionDirectory)), kSettingsFileName);
}

// The thresholds and the outer host's high-ping ignore count: from --threshold, else from the
// settings file beside the log folder, else the defaults. The file is only read.
DiagnosisOptions ReportDiagnosisOptions(const ReportOptions& o, std::string& source) {
  DiagnosisOptions options;
  const std::string path = SettingsBeside(o.directory);
  const SettingsStore store(path);
  // A missing file and a file with a read problem both leave the defaults in options.
  const bool readable = FileExists(path) && store.ReadProblem().empty();
  if (readable) {
    for (ProbeTarget target : kProbeTargets) {
      options.thresholdMs[Index(target)] =
          ThresholdFromText(store.ReadSetting(SettingKey(target, TargetSetting::Threshold), "500"));
      // The stored ignore count is clamped to 0..3, so 7 becomes 3 and -1 becomes 0.
      options.ignoreCount[Index(target)] = std::clamp(
          store.ReadSettingInt(SettingKey(target, TargetSetting::HighPingIgnore), "0"), 0, 3);
    }
    source = "来自 " + path;
  } else {
    source = "默认";
  }
  if (o.thresholdMs) {
    // --threshold replaces both targets' thresholds but keeps the ignore counts read from the
    // file, and the source label names only --threshold.
    options.thresholdMs = {*o.thresholdMs, *o.thresholdMs};
    source = "来自 --threshold";
  }
  return options;
}

}  // namespace

int RunReportCommand(int argc, char* argv[]) {
  const ReportOptions o = ParseReportOptions(argc, argv);
  if (!o.error.empty()) {
    std::fprintf(stderr,
                 "quorvane report: %s\nTry 'quorvane report --help' for more information.\n",
                 VisibleUtf8(o.error).c_str());
    return kUsageError;
  }
  // The usage text is converted from GBK before printing.
  if (o.help) return std::fputs(GbkToUtf8(kUsage).c_str(), stdout), 0;
  IgnoreFileSizeSignal();
  std::string source;
  const DiagnosisOptions options = ReportDiagnosisOptions(o, source);
  const ReportResult result = WriteReport(o.directory, o.output, options, {}, source);
  if (result.status == ReportStatus::Written) {
    std::printf("%s\n", VisibleUtf8(GbkToUtf8(result.path)).c_str());
    return 0;
  }
  std::fprintf(stderr, "quorvane report: %s\n", VisibleUtf8(GbkToUtf8(result.message)).c_str());
  // NotASession shares exit 2 with a bad command line; every other failure to write is 1.
  return result.status == ReportStatus::NotASession ? kUsageError : kNotWritten;
}

}  // namespace qv::cli
