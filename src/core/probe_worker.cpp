// The probe worker: one target probed about once a second until the session stops.
#include "core/interruptible_wait.h"
#include "core/session.h"
#include "platform/time_format.h"
#include "util/text_ops.h"

namespace qv {

void Session::RunProbeWorker(ProbeTarget target, uint64_t generation) {
  std::string address = addresses_[Index(target)];
  const std::string payload = BlankText(packetSizes_[Index(target)]);
  LatencyStats stats;
  BucketCounts counts = ZeroBucketCounts();
  EchoReply reply;
  std::string statusText;
  for (int32_t probes = 1; !stop_.Requested(); ++probes) {
    const int32_t result = services_.prober(address, payload, reply, statusText, stop_.wake());
    // Nothing of a probe that outlived (or was cut short by) the stop request is shown or
    // written.
    if (stop_.Requested()) break;
    const int32_t latency = result == 0 ? static_cast<int32_t>(reply.roundTripTime) : -1;
    ProbeUpdate update = HandleProbe(target, latency, stats, counts);
    update.generation = generation;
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

  const std::string line = ProbeLogLine(FormatTime(services_.now()), latency);
  TargetLogFiles& files = logs_.Of(target);
  WriteLogLine(files.flow, line);
  u.logText = "\r\n" + line;

  const EpisodeClock clock{services_.uptimeTicks, [this] { return FormatTime(services_.now()); }};
  for (const ClosedEpisode& closed : RecordEpisodes(episodes_[Index(target)], latency, clock)) {
    u.enableRecordButtons[Index(closed.kind)] = true;
    WriteLogLine(files.Record(closed.kind), EpisodeLine(closed.episode));
  }
  return u;
}

}  // namespace qv
