/*
 * Renders a FiguresSnapshot as Prometheus text exposition, with milliseconds turned into seconds.
 * A Writer gathers the text: Family writes HELP and TYPE once, then calls a row callback for each
 * target in kProbeTargets order, and Line writes series that have no target. MetricsText calls the
 * family groups in a fixed order (target info, round-trip times, probes, episodes, agent) and adds
 * the diagnosis families only when the session is diagnosed.
 */
#include "cli/outputs/metrics_text.h"

#include <functional>

#include "core/diagnosis_text.h"
#include "core/json_text.h"
#include "core/latency_stats.h"
#include "platform/icmp.h"
#include "platform/text_encoding.h"

namespace qv::cli {
namespace {

// Milliseconds divided by 1000 and formatted by JsonNumber: 250 ms becomes the value 0.25.
std::string Seconds(double ms) { return JsonNumber(ms / 1000.0); }

// Converts GBK to UTF-8, then escapes backslash and double quote with a backslash and writes a
// newline as \n: a"b becomes a\"b.
std::string LabelValue(std::string_view gbk) {
  std::string out;
  for (const char c : GbkToUtf8(gbk)) {
    if (c == '\\' || c == '"') out += '\\';
    out += c == '\n' ? std::string("\\n") : std::string(1, c);
  }
  return out;
}

// Holds a reference to the snapshot, so it must not outlive the figures it was given.
class Writer {
 public:
  explicit Writer(const FiguresSnapshot& f) : figures_(f) {}

  // One family: its header, then `rows` for each target.
  void Family(std::string_view name, std::string_view type, std::string_view help,
              const std::function<void(ProbeTarget, const TargetFigures&)>& rows) {
    // One header per family, however many targets follow.
    Header(name, type, help);
    for (ProbeTarget t : kProbeTargets) rows(t, figures_[Index(t)]);
  }
  void Header(std::string_view name, std::string_view type, std::string_view help) {
    text_ += "# HELP " + std::string(name) + " " + std::string(help) + "\n";
    text_ += "# TYPE " + std::string(name) + " " + std::string(type) + "\n";
  }
  // name{labels} value, for a family without a target.
  void Line(std::string_view name, const std::string& labels, const std::string& value) {
    // An empty label string drops the braces entirely.
    text_ += std::string(name) + (labels.empty() ? "" : "{" + labels + "}") + " " + value + "\n";
  }
  // name{target="...",extra} value
  void Sample(std::string_view name, ProbeTarget t, const std::string& extra,
              const std::string& value) {
    // The target label always comes first; extra labels follow after a comma.
    text_ += std::string(name) + "{target=\"" + std::string(TargetKey(t)) + "\"" +
             (extra.empty() ? "" : "," + extra) + "} " + value + "\n";
  }
  std::string text() const { return text_; }
  const SessionFigures& session() const { return figures_.session; }

 private:
  const FiguresSnapshot& figures_;
  std::string text_;
};

std::string Count(uint64_t n) { return std::to_string(n); }

void RttFamilies(Writer& w) {
  w.Family("quorvane_rtt_seconds", "histogram",
           "Round-trip time of the replies, by the program's latency classes.",
           [&](ProbeTarget t, const TargetFigures& f) {
             // Cumulative counts: bucket counts 3, 2, 0 give le lines of 3, 5, 5.
             uint64_t below = 0;
             // The program's bucket marks are inclusive, like Prometheus's "le".
             for (size_t i = 0; i < kBucketUpperMarksMs.size(); ++i) {
               below += f.buckets[i];
               w.Sample("quorvane_rtt_seconds_bucket", t,
                        "le=\"" + Seconds(kBucketUpperMarksMs[i]) + "\"", Count(below));
             }
             // The +Inf bucket and _count are both the reply count, which a histogram needs to be
             // equal.
             w.Sample("quorvane_rtt_seconds_bucket", t, "le=\"+Inf\"", Count(f.rtt.replies()));
             w.Sample("quorvane_rtt_seconds_sum", t, "", Seconds(double(f.rtt.sumMs())));
             w.Sample("quorvane_rtt_seconds_count", t, "", Count(f.rtt.replies()));
           });
  w.Family("quorvane_average_rtt_seconds", "gauge",
           "The running average as the program shows it (a loss repeats the average).",
           [&](ProbeTarget t, const TargetFigures& f) {
             w.Sample("quorvane_average_rtt_seconds", t, "", Seconds(f.average.mean));
           });
  // A summary, as Prometheus expects quantiles: the "quantile" label belongs to that type.
  w.Family("quorvane_rtt_quantile_seconds", "summary",
           "Median, 95th and 99th percentile of the replies (within 1/64 of the exact value).",
           [&](ProbeTarget t, const TargetFigures& f) {
             // Label texts are kept beside the values, so the labels are exact strings rather than
             // formatted doubles.
             static constexpr std::pair<double, const char*> kQuantiles[] = {
                 {0.5, "0.5"}, {0.95, "0.95"}, {0.99, "0.99"}};
             for (const auto& [q, label] : kQuantiles) {
               // A quantile without a value gets no line, while _sum and _count are always
               // written.
               if (const auto ms = f.rtt.QuantileMs(q)) {
                 w.Sample("quorvane_rtt_quantile_seconds", t,
                          "quantile=\"" + std::string(label) + "\"", Seconds(*ms));
               }
             }
             w.Sample("quorvane_rtt_quantile_seconds_sum", t, "", Seconds(double(f.rtt.sumMs())));
             w.Sample("quorvane_rtt_quantile_seconds_count", t, "", Count(f.rtt.replies()));
           });
  w.Family("quorvane_rtt_max_seconds", "gauge", "The slowest reply.",
           [&](ProbeTarget t, const TargetFigures& f) {
             // With no reply there is no line, but the family's header is still written; the same
             // holds for jitter below.
             if (const auto ms = f.rtt.MaxMs())
               w.Sample("quorvane_rtt_max_seconds", t, "", Seconds(*ms));
           });
  w.Family("quorvane_jitter_seconds", "gauge",
           "Mean absolute difference of consecutive replies, in probe order.",
           [&](ProbeTarget t, const TargetFigures& f) {
             if (const auto ms = f.rtt.JitterMs())
               w.Sample("quorvane_jitter_seconds", t, "", Seconds(*ms));
           });
}

void ProbeFamilies(Writer& w) {
  w.Family("quorvane_probes_total", "counter", "Probes by result and status code.",
           [&](ProbeTarget t, const TargetFigures& f) {
             // A copy, so the snapshot stays unchanged; std::map puts rows in ascending code
             // order, so -1 comes before 0.
             std::map<int32_t, uint64_t> rows = f.probesByStatus;
             // try_emplace adds a zero row only when the code is absent and never changes a count
             // already there.
             rows.try_emplace(0, 0);  // replies and time-outs are always listed
             rows.try_emplace(static_cast<int32_t>(ip_status::kReqTimedOut), 0);
             // Failures too, so that the first one is an increase of a series already there:
             // -1, a name that did not resolve or no ICMP, is the one every setup can meet.
             rows.try_emplace(-1, 0);
             for (const auto& [status, n] : rows) {
               w.Sample("quorvane_probes_total", t,
                        "result=\"" + std::string(ProbeResultName(status)) + "\",code=\"" +
                            std::to_string(status) + "\"",
                        Count(n));
             }
           });
  w.Family("quorvane_longest_loss_run_probes", "gauge", "The longest run of lost probes.",
           [&](ProbeTarget t, const TargetFigures& f) {
             w.Sample("quorvane_longest_loss_run_probes", t, "", Count(f.rtt.longestLossRun()));
           });
}

void EpisodeFamilies(Writer& w) {
  // Builds a row callback that writes one sample per episode kind, with the text that `value`
  // returns for it.
  auto perKind = [&](std::string_view name, auto value) {
    return [&w, name, value](ProbeTarget t, const TargetFigures& f) {
      for (EpisodeKind kind : kEpisodeKinds) {
        w.Sample(name, t, "kind=\"" + std::string(EpisodeKindKey(kind)) + "\"", value(f, kind));
      }
    };
  };
  w.Family("quorvane_episodes_opened_total", "counter", "Fluctuation episodes opened, by kind.",
           perKind("quorvane_episodes_opened_total", [](const TargetFigures& f, EpisodeKind k) {
             return Count(f.episodesOpened[Index(k)]);
           }));
  w.Family("quorvane_episodes_closed_total", "counter", "Fluctuation episodes closed, by kind.",
           perKind("quorvane_episodes_closed_total", [](const TargetFigures& f, EpisodeKind k) {
             return Count(f.episodesClosed[Index(k)]);
           }));
  w.Family("quorvane_episode_open", "gauge", "1 while an episode of the kind is open.",
           perKind("quorvane_episode_open", [](const TargetFigures& f, EpisodeKind k) {
             // The open flag is written as 1 or 0.
             return std::string(f.episodeOpen[Index(k)] ? "1" : "0");
           }));
}

// Freshness for a fleet: what runs, since when, and whether it still probes.
void AgentFamilies(Writer& w) {
  w.Header("quorvane_build_info", "gauge", "The program's version.");
  // A single series whose value is 1; the version goes in a label and passes through LabelValue
  // like every other label text.
  w.Line("quorvane_build_info", "version=\"" + LabelValue(QV_VERSION) + "\"", "1");
  w.Header("quorvane_start_time_seconds", "gauge", "When the session began, in Unix time.");
  // The session's start, with no target label.
  w.Line("quorvane_start_time_seconds", "", JsonNumber(w.session().startSeconds));
  w.Family("quorvane_last_probe_time_seconds", "gauge",
           "When a probe of the target last ended, in Unix time (the start until one has).",
           [&](ProbeTarget t, const TargetFigures& f) {
             w.Sample("quorvane_last_probe_time_seconds", t, "", JsonNumber(f.lastProbeSeconds));
           });
}

// What the program's diagnosis says: where the fault lies, and for how long each target was
// down by that verdict.
void DiagnosisFamilies(Writer& w) {
  const LineNow& line = w.session().line;
  // With no trouble the current key is "none".
  const std::string_view now =
      line.anyTrouble ? VerdictKey(line.verdict) : std::string_view("none");
  w.Header("quorvane_diagnosis_verdict", "gauge",
           "1 for where the diagnosis puts the fault now: the outage's while the outer host is "
           "down, else the session's so far.");
  // The loop runs kVerdictCount + 1 times, and the last pass stands for "none": the line for the
  // current key reads 1 and every other line reads 0.
  for (size_t v = 0; v <= kVerdictCount; ++v) {
    const std::string_view key = v < kVerdictCount ? VerdictKey(Verdict(v)) : "none";
    w.Line("quorvane_diagnosis_verdict", "verdict=\"" + std::string(key) + "\"",
           key == now ? "1" : "0");
  }
  w.Header("quorvane_gateway_reference", "gauge",
           "1 for what the gateway is worth as a reference: usable, limits_ping (it drops its "
           "own ping replies) or never_answered.");
  // The gateway's standing is written the same way, one line per reference with 1 where the enum
  // index matches.
  for (size_t r = 0; r < kGatewayReferenceCount; ++r) {
    w.Line("quorvane_gateway_reference",
           "reference=\"" + std::string(GatewayReferenceKey(GatewayReference(r))) + "\"",
           size_t(line.gateway) == r ? "1" : "0");
  }
  w.Family("quorvane_outage_seconds_total", "counter",
           "Time the target was down (from the send of its first lost probe to the send of the "
           "first good one), by where the diagnosis put the fault at the time.",
           [&](ProbeTarget t, const TargetFigures& f) {
             // downMs is indexed by verdict and written in seconds; unlike the verdict family
             // there is no "none" row.
             for (size_t v = 0; v < kVerdictCount; ++v) {
               w.Sample("quorvane_outage_seconds_total", t,
                        "verdict=\"" + std::string(VerdictKey(Verdict(v))) + "\"",
                        Seconds(double(f.downMs[v])));
             }
           });
}

}  // namespace

std::string MetricsText(const FiguresSnapshot& figures) {
  Writer w(figures);
  w.Family("quorvane_target_info", "gauge", "The address each target probes.",
           [&](ProbeTarget t, const TargetFigures& f) {
             // The first family written: each target's address as a label.
             w.Sample("quorvane_target_info", t, "address=\"" + LabelValue(f.address) + "\"", "1");
           });
  RttFamilies(w);
  ProbeFamilies(w);
  EpisodeFamilies(w);
  AgentFamilies(w);
  // Without a diagnosis the verdict, gateway and outage series are absent from the text.
  if (figures.session.diagnosed) DiagnosisFamilies(w);
  return w.text();
}

}  // namespace qv::cli
