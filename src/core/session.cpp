#include "core/session.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/time_format.h"
#include "util/conversions.h"
#include "util/text_ops.h"

namespace qv {
namespace {

inline constexpr int32_t kMinPacketSize = 32;
inline constexpr int32_t kMaxPacketSize = 1024;

void ShowEmptyTarget(SessionView& view, ProbeTarget target) {
  for (int32_t b = 1; b <= 8; ++b) view.setBucketCount(target, LatencyBucket{b}, "0");
  view.setAnalysis(target, "");
  view.clearLog(target);
  view.setCaption(target, BaseCaption(target));
}

}  // namespace

int32_t PacketSizeFromText(std::string_view text) {
  return std::clamp(TextToInt(text), kMinPacketSize, kMaxPacketSize);
}

Session::Session(SessionView& view, SessionServices services)
    : view_(view), services_(std::move(services)) {
  if (!services_.prober) services_.prober = SystemProber();
  if (!services_.uptimeTicks) services_.uptimeTicks = UptimeTicks;
  if (!services_.now) services_.now = CurrentTime;
  if (services_.programDirectory.empty()) services_.programDirectory = ProgramDirectory();
}

Session::~Session() { Stop(); }

StartResult Session::Start(const SessionSettings& settings) {
  // Checked before anything changes, so a refused start leaves the last session's results.
  std::string gateway = TrimText(settings.gatewayAddress);
  if (gateway.empty()) return StartResult::EmptyGateway;
  if (running_) Stop();

  for (ProbeTarget target : kProbeTargets) {
    ShowEmptyTarget(view_, target);
    episodes_[Index(target)].Reset();
    packetSizes_[Index(target)] = PacketSizeFromText(settings.packetSizeText[Index(target)]);
  }
  addresses_ = {std::move(gateway), settings.outerAddress};
  finishedWorkers_ = 0;
  stop_.Reset();
  logs_.files = {};
  if (settings.logging) OpenLogs(settings);

  view_.appendLog(ProbeTarget::Gateway, kFlowStartLine);
  view_.appendLog(ProbeTarget::Outer, kFlowStartLine);
  for (ProbeTarget target : kProbeTargets) {
    workers_[Index(target)] = std::jthread([this, target] { RunProbeWorker(target); });
  }
  running_ = true;
  return StartResult::Started;
}

void Session::OpenLogs(const SessionSettings& settings) {
  logs_.directory = MakeLogDirectory(services_.programDirectory, services_.now());
  OpenTargetLogs(logs_, ProbeTarget::Gateway, LogKind::ResultAndFlow);
  OpenTargetLogs(logs_, ProbeTarget::Outer, LogKind::ResultAndFlow);
  for (ProbeTarget target : kProbeTargets) {
    if (settings.recordHighPing[Index(target)]) {
      OpenTargetLogs(logs_, target, LogKind::HighPingRecord);
    }
    if (settings.recordTimeout[Index(target)]) {
      OpenTargetLogs(logs_, target, LogKind::TimeoutRecord);
    }
  }
}

void Session::Stop() {
  if (!running_) return;
  stop_.Request();
  // A worker waiting for a reply ends when its probe returns: at most the probe's time-out.
  for (auto& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
  view_.appendLog(ProbeTarget::Outer, "\r\n" + std::string(kStopLine));
  view_.appendLog(ProbeTarget::Gateway, "\r\n" + std::string(kStopLine));
  for (ProbeTarget target : kProbeTargets) {
    TargetLogFiles& files = logs_.Of(target);
    CloseFile(files.result);
    if (files.flow) AppendLine(files.flow, kStopLine);
    CloseFile(files.flow);
  }
  for (ProbeTarget target : kProbeTargets) CloseRecords(target);
  running_ = false;
}

// An episode still open is closed by the stop in memory too, also when no record file takes
// its line, so that the record list can show it.
void Session::CloseRecords(ProbeTarget target) {
  TargetEpisodes& state = episodes_[Index(target)];
  for (EpisodeKind kind : kEpisodeKinds) {
    FileHandle& file = logs_.Of(target).Record(kind);
    for (const ClosedEpisode& closed :
         CloseOpenEpisodesAtStop(state, kind, services_.uptimeTicks())) {
      if (file) AppendLine(file, EpisodeLine(closed.episode));
    }
    CloseFile(file);
    if (state.Count(kind) > 0) view_.enableRecordButton(target, kind);
  }
}

void Session::WaitForWorkers() {
  std::unique_lock lock(finishedMutex_);
  finishedCv_.wait(lock, [this] { return finishedWorkers_ == 2; });
}

std::vector<FluctuationEpisode> Session::Episodes(ProbeTarget target, EpisodeKind kind) {
  return episodes_[Index(target)].Snapshot(kind);
}

RecordListContent Session::RecordList(ProbeTarget target, EpisodeKind kind) {
  return RecordListLines(episodes_[Index(target)], kind);
}

void Session::MarkWorkerFinished() {
  {
    std::lock_guard guard(finishedMutex_);
    ++finishedWorkers_;
  }
  finishedCv_.notify_all();
}

}  // namespace qv
