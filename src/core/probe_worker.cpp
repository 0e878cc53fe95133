// The probe worker: one target probed about once a second until the session stops.
#include "core/interruptible_wait.h"
#include "core/session.h"
#include "platform/time_format.h"
#include "util/text_ops.h"

namespace qv {

void Session::RunProbeWorker(ProbeTarget target) {
  std::string address = addresses_[Index(target)];
  const std::string payload = BlankText(packetSizes_[Index(target)]);
  LatencyStats stats;
  BucketCounts counts = ZeroBucketCounts();
  EchoReply reply;
  std::string statusText;
  for (int32_t probes = 1; !stop_.Requested(); ++probes) {
    const int32_t result = services_.prober(address, payload, reply, statusText, stop_.wake());
    // Nothing of a probe that outlived the stop request is shown or written.
    if (stop_.Requested()) break;
    const int32_t latency = result == 0 ? static_cast<int32_t>(reply.roundTripTime) : -1;
    HandleProbe(target, latency, stats, counts);
    if (services_.probeLimit > 0 && probes >= services_.probeLimit) break;
    if (!stop_.WaitFor(services_.pause)) break;
  }
  MarkWorkerFinished();
}

// Statistics, window, result file, flow line, then episodes: every text includes this probe.
void Session::HandleProbe(ProbeTarget target, int32_t latency, LatencyStats& stats,
                          BucketCounts& counts) {
  AddSample(stats, latency);
  const LatencyClass cls = ClassifyLatency(latency);
  const int32_t bucket = static_cast<int32_t>(cls.bucket);
  BumpBucketCount(counts, bucket);
  view_.setBucketCount(target, cls.bucket, counts[bucket - 1]);
  view_.setFloatLabel(target, cls.colour, FloatLabelText(target, latency));

  const std::string summary = SummaryText(stats, counts);
  RewriteResultFile(logs_, target, BucketReportText(counts), summary);
  view_.setAnalysis(target, summary);
  view_.setCaption(target, AverageCaption(target, stats));

  const std::string line = ProbeLogLine(FormatTime(services_.now()), latency);
  TargetLogFiles& files = logs_.Of(target);
  if (files.flow) AppendLine(files.flow, line);
  view_.appendLog(target, "\r\n" + line);

  const RecordingRules rules = view_.recordingRules(target);
  const EpisodeClock clock{services_.uptimeTicks, [this] { return FormatTime(services_.now()); }};
  for (const ClosedEpisode& closed :
       RecordEpisodes(episodes_[Index(target)], rules, latency, clock)) {
    view_.enableRecordButton(target, closed.kind);
    FileHandle& record = files.Record(closed.kind);
    if (record) AppendLine(record, EpisodeLine(closed.episode));
  }
}

}  // namespace qv
