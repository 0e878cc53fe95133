// The probe worker: one target probed about once a second until the session stops.
#include "platform/stop_signal.h"
#include "core/session.h"
#include "platform/time_format.h"
#include "util/text_ops.h"

namespace qv {
namespace {

using EpisodeCounts = std::array<size_t, 2>;

EpisodeCounts CountEpisodes(TargetEpisodes& state) {
  std::lock_guard guard(state.lock);
  return {state.lists[0].size(), state.lists[1].size()};
}

// A list only grows when an episode opens (closing changes its last record), and nothing
// but this worker adds to it while the session runs.
std::vector<OpenedEpisode> OpenedSince(TargetEpisodes& state, const EpisodeCounts& before) {
  std::vector<OpenedEpisode> opened;
  std::lock_guard guard(state.lock);
  for (EpisodeKind kind : kEpisodeKinds) {
    const auto& list = state.lists[Index(kind)];
    if (list.size() > before[Index(kind)]) opened.push_back({kind, list.back().startText});
  }
  return opened;
}

}  // namespace

void Session::RunProbeWorker(ProbeTarget target, uint64_t generation) {
  std::string address = addresses_[Index(target)];
  const std::string payload = BlankText(packetSizes_[Index(target)]);
  LatencyStats stats;
  BucketCounts counts = ZeroBucketCounts();
  EchoReply reply;
  std::string statusText;
  for (int32_t probes = 1; !stop_.Requested(); ++probes) {
    statusText.clear();  // a prober that sends nothing leaves it untouched
    const int32_t result = services_.prober(address, payload, reply, statusText, stop_.wake());
    // Nothing of a probe that outlived (or was cut short by) the stop request is shown or
    // written.
    if (stop_.Requested()) break;
    const int32_t latency = result == 0 ? static_cast<int32_t>(reply.roundTripTime) : -1;
    ProbeUpdate update = HandleProbe(target, latency, stats, counts);
    update.generation = generation;
    update.address = address;
    update.status = result;
    update.statusText = statusText;
    view_.ShowProbe(std::move(update));
    if (services_.probeLimit > 0 && probes >= services_.probeLimit) break;
    if (!stop_.WaitFor(services_.pause)) break;
  }
  MarkWorkerFinished();
}

// Statistics, result file, flow line, then episodes; the front end shows the update in the
// same order (counts, floating label, analysis, caption, log line, record buttons).
ProbeUpdate Session::HandleProbe(ProbeTarget target, int32_t latency, LatencyStats& stats,
                                 BucketCounts& counts) {
  ProbeUpdate u;
  u.target = target;
  u.latencyMs = latency;
  AddSample(stats, latency);
  const LatencyClass cls = ClassifyLatency(latency);
  const int32_t bucket = static_cast<int32_t>(cls.bucket);
  BumpBucketCount(counts, bucket);
  u.bucket = cls.bucket;
  u.bucketCount = counts[bucket - 1];
  u.colour = cls.colour;
  u.floatLabel = FloatLabelText(target, latency);

  u.analysis = SummaryText(stats, counts);
  NoteLogWrite(RewriteResultFile(logs_, target, BucketReportText(counts), u.analysis));
  u.caption = AverageCaption(target, stats);

  u.timeText = FormatTime(services_.now());
  const std::string line = ProbeLogLine(u.timeText, latency);
  TargetLogFiles& files = logs_.Of(target);
  WriteLogLine(files.flow, line);
  u.logText = "\r\n" + line;

  const EpisodeClock clock{services_.uptimeTicks, [this] { return FormatTime(services_.now()); }};
  TargetEpisodes& episodes = episodes_[Index(target)];
  const EpisodeCounts before = CountEpisodes(episodes);
  u.closedEpisodes = RecordEpisodes(episodes, latency, clock);
  for (const ClosedEpisode& closed : u.closedEpisodes) {
    u.enableRecordButtons[Index(closed.kind)] = true;
    WriteLogLine(files.Record(closed.kind), EpisodeLine(closed.episode));
  }
  u.openedEpisodes = OpenedSince(episodes, before);
  return u;
}

}  // namespace qv
