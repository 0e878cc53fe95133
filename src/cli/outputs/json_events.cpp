/*
 * Builds the JSON-lines events (start, probe, episode open and close, stop, logging failure) as
 * JsonObject chains and delivers them through JsonView. Worker threads call ShowProbe,
 * LoggingFailed and Queue, which append lines to queued_ under mutex_ and wake changed_. The front
 * end's thread waits in RunUntilWorkersEnded, swaps the queue out and writes it outside the lock.
 * Begin and Write also run on that thread, and Write flushes the queue first so its line follows
 * everything queued. A write the channel reports Lost fires onOutputLost_ once.
 */
#include "cli/outputs/json_events.h"

#include "cli/outputs/diagnosis_json.h"
#include "core/json_text.h"
#include "platform/time_format.h"

namespace qv::cli {
namespace {

// The recording rules of one target as a nested object, placed under "record" by StartEventLine.
std::string RulesJson(const RecordingRules& r) {
  return JsonObject()
      .Bool("high_ping", r.recordHighPing)
      .Int("threshold_ms", r.thresholdMs)
      .Int("high_ping_ignore", r.highPingIgnore)
      .Bool("timeout", r.recordTimeout)
      .Int("timeout_ignore", r.timeoutIgnore)
      .Close();
}

// Opened and closed counts of one episode kind, nested under "episodes" by FiguresJson.
std::string EpisodeCountsJson(const TargetFigures& f, EpisodeKind kind) {
  return JsonObject()
      .Int("opened", static_cast<int64_t>(f.episodesOpened[Index(kind)]))
      .Int("closed", static_cast<int64_t>(f.episodesClosed[Index(kind)]))
      .Close();
}

// A bare JSON array of the eight counts with no spaces: {3,0,1,0,0,0,0,0} gives
// "[3,0,1,0,0,0,0,0]".
std::string BucketsJson(const std::array<uint64_t, 8>& buckets) {
  std::string text = "[";
  for (size_t i = 0; i < buckets.size(); ++i) {
    // Only the first element, where i is 0, goes without a leading comma.
    text += (i ? "," : "") + std::to_string(buckets[i]);
  }
  return text + "]";
}

}  // namespace

std::string StartEventLine(const SessionStartInfo& info) {
  JsonObject line;
  line.Text("event", "start").Text("time", info.time);
  // One key per target, named by TargetKey, holding the address probed.
  for (ProbeTarget t : kProbeTargets) line.Text(TargetKey(t), info.addresses[Index(t)]);
  // An empty directory is written as JSON null, not as an empty string.
  if (info.logDirectory.empty()) {
    line.Raw("log_directory", "null");
  } else {
    line.Text("log_directory", info.logDirectory);
  }
  JsonObject record;
  for (ProbeTarget t : kProbeTargets) record.Raw(TargetKey(t), RulesJson(info.rules[Index(t)]));
  return line.Raw("record", record.Close()).Close();
}

std::vector<std::string> ProbeEventLines(const ProbeUpdate& u, uint64_t sequence) {
  JsonObject probe;
  probe.Text("event", "probe")
      .Text("target", TargetKey(u.target))
      .Int("seq", static_cast<int64_t>(sequence))
      .Text("address", u.address)
      .Text("time", u.timeText)
      .Text("result", ProbeResultName(u.status));
  // Any negative latency is written as null instead of the number.
  if (u.latencyMs >= 0) {
    probe.Int("rtt_ms", u.latencyMs);
  } else {
    probe.Raw("rtt_ms", "null");
  }
  // Both the numeric status and its text go out, beside the result name above.
  probe.Int("status", u.status)
      .Text("status_text", u.statusText)
      .Int("bucket", static_cast<int>(u.bucket));
  std::vector<std::string> lines = {probe.Close()};
  // Close lines come before open lines, so a probe that ends one episode and starts another
  // reports the end first; atStop is false because a probe closed it.
  for (const ClosedEpisode& closed : u.closedEpisodes) {
    lines.push_back(EpisodeCloseLine(u.target, closed, false));
  }
  for (const OpenedEpisode& opened : u.openedEpisodes) {
    // The open line carries the probe's sequence, which ties it to the probe line above.
    lines.push_back(JsonObject()
                        .Text("event", "episode_open")
                        .Text("target", TargetKey(u.target))
                        .Text("kind", EpisodeKindKey(opened.kind))
                        .Text("start", opened.startText)
                        .Int("seq", static_cast<int64_t>(sequence))
                        .Close());
  }
  return lines;
}

// ProbeEventLines passes false; RunJsonSession passes true for episodes still open when the
// session ends.
std::string EpisodeCloseLine(ProbeTarget target, const ClosedEpisode& closed, bool atStop) {
  return JsonObject()
      .Text("event", "episode_close")
      .Text("target", TargetKey(target))
      .Text("kind", EpisodeKindKey(closed.kind))
      .Text("start", closed.episode.startText)
      .Int("duration_ms", closed.episode.durationMs)
      .Bool("at_stop", atStop)
      .Close();
}

std::string FiguresJson(const TargetFigures& f) {
  const RttStatistics& r = f.rtt;
  JsonObject figures;
  figures.Text("address", f.address)
      .Int("probes", static_cast<int64_t>(r.probes()))
      .Int("replies", static_cast<int64_t>(r.replies()))
      .Int("losses", static_cast<int64_t>(r.losses()))
      .Real("average_ms", f.average.mean);
  // An empty jitter becomes null, so the key is present either way.
  if (const auto jitter = r.JitterMs()) {
    figures.Real("jitter_ms", *jitter);
  } else {
    figures.Raw("jitter_ms", "null");
  }
  // Minimum, quantiles and maximum come as optionals from RttStatistics and go straight to
  // IntOrNull.
  figures.IntOrNull("min_ms", r.MinMs())
      .IntOrNull("median_ms", r.QuantileMs(0.5))
      .IntOrNull("p95_ms", r.QuantileMs(0.95))
      .IntOrNull("p99_ms", r.QuantileMs(0.99))
      .IntOrNull("max_ms", r.MaxMs())
      .Int("longest_loss_run", static_cast<int64_t>(r.longestLossRun()))
      .Raw("buckets", BucketsJson(f.buckets));
  JsonObject episodes;
  for (EpisodeKind kind : kEpisodeKinds) {
    episodes.Raw(EpisodeKindKey(kind), EpisodeCountsJson(f, kind));
  }
  return figures.Raw("episodes", episodes.Close()).Close();
}

std::string StopEventLine(const std::string& time, const FiguresSnapshot& figures,
                          const SessionDiagnosis* diagnosis) {
  JsonObject line;
  line.Text("event", "stop").Text("time", time);
  for (ProbeTarget t : kProbeTargets) line.Raw(TargetKey(t), FiguresJson(figures[Index(t)]));
  // The diagnosis key follows every target's figures and is left out when none is given.
  if (diagnosis != nullptr) line.Raw("diagnosis", DiagnosisJson(*diagnosis));
  return line.Close();
}

std::string LoggingFailedEventLine(const std::string& time) {
  return JsonObject().Text("event", "logging_failed").Text("time", time).Close();
}

void JsonView::ShowProbe(ProbeUpdate update) {
  {
    std::lock_guard guard(mutex_);
    // Counted per target under the lock, so a target's first probe gets 1 and one probe's lines
    // stay together in the queue even with both workers calling.
    const uint64_t sequence = ++sequences_[Index(update.target)];
    for (std::string& line : ProbeEventLines(update, sequence)) queued_.push_back(std::move(line));
  }
  // Notified after the lock is released, so the woken writer does not block at once on mutex_.
  changed_.notify_one();
}

void JsonView::WorkersEnded() {
  {
    std::lock_guard guard(mutex_);
    workersEnded_ = true;
  }
  changed_.notify_one();
}

// Any thread, like the session's call: queued as a probe's lines are.
void JsonView::LoggingFailed() {
  {
    std::lock_guard guard(mutex_);
    loggingFailed_ = true;
    // The time is taken at the call; queueing the line puts it among the probe lines in arrival
    // order.
    queued_.push_back(LoggingFailedEventLine(FormatTime()));
  }
  changed_.notify_one();
}

bool JsonView::loggingHasFailed() {
  std::lock_guard guard(mutex_);
  return loggingFailed_;
}

void JsonView::Queue(std::string line) {
  {
    std::lock_guard guard(mutex_);
    queued_.push_back(std::move(line));
  }
  changed_.notify_one();
}

// No flush of queued_ here, so this line goes out before anything queued.
void JsonView::Begin(const std::string& line) { WriteText(line + "\n"); }

void JsonView::Write(const std::string& line) {
  // Queued lines first: the given line follows every probe line handed over so far.
  WriteQueued();
  WriteText(line + "\n");
}

// A reader that has gone stops the session, as a closed terminal does.
void JsonView::WriteText(const std::string& text) {
  // Returns unless the write is Lost and a callback is still set; moving it out and clearing it
  // first means later Lost writes never call it again.
  if (out_.Write(text) != OutputChannel::Outcome::Lost || !onOutputLost_) return;
  std::function<void()> onLost = std::move(onOutputLost_);
  onOutputLost_ = nullptr;
  onLost();
}

void JsonView::RunUntilWorkersEnded() {
  for (;;) {
    bool ended = false;
    {
      std::unique_lock lock(mutex_);
      // The predicate guards against spurious wakeups; the flag is read under the same lock.
      changed_.wait(lock, [this] { return !queued_.empty() || workersEnded_; });
      ended = workersEnded_;
    }
    // Written after the lock is dropped; when ended, this last pass drains the lines queued before
    // WorkersEnded.
    WriteQueued();
    if (ended) return;
  }
}

// Written outside the lock: workers never wait for the reader of standard output.
void JsonView::WriteQueued() {
  std::vector<std::string> lines;
  {
    std::lock_guard guard(mutex_);
    // The swap leaves queued_ empty for the workers while the batch is written.
    lines.swap(queued_);
  }
  if (lines.empty()) return;
  std::string text;
  // Lines are joined into one write: "a" and "b" give "a\nb\n".
  for (const std::string& line : lines) text += line + "\n";
  WriteText(text);
}

}  // namespace qv::cli
