/*
 * Runs a test session's lifetime on the front end's side. The constructor fills any missing
 * service with the platform default. Start validates the settings, stops the previous session,
 * resets the per-target state, opens the logs and launches one jthread per target. Each worker
 * ends through MarkWorkerFinished, which counts finishers under finishedMutex_ and wakes waiters.
 * FinishStop then joins the threads, writes the stop lines and closes the files and any open
 * episodes. Log failures reach the view once per session through logFailed_. The recording setters
 * change rules under the target's episode lock.
 */
#include "core/session.h"

#include "platform/clock.h"
#include "platform/fs.h"
#include "util/text_ops.h"

namespace qv {

Session::Session(SessionView& view, SessionServices services)
    : view_(view), services_(std::move(services)) {
  // Remembered so that each Start can rebuild the prober for its own family; a prober supplied by
  // the caller is kept across starts.
  systemProber_ = !services_.prober;
  if (systemProber_) services_.prober = SystemProber();
  if (!services_.uptimeTicks) services_.uptimeTicks = UptimeTicks;
  if (!services_.now) services_.now = CurrentTime;
  if (services_.programDirectory.empty()) services_.programDirectory = ProgramDirectory();
}

// Joins any running workers before the members they use are destroyed.
Session::~Session() { Stop(); }

StartResult Session::Start(const SessionSettings& settings) {
  // Checked before anything changes, so a refused start leaves the last session's results.
  std::string gateway = TrimText(settings.gatewayAddress);
  // Checked after trimming, so a blank or whitespace-only gateway is refused; the outer address is
  // not trimmed.
  if (gateway.empty()) return StartResult::EmptyGateway;
  Stop();

  // Each worker captures this number, so updates from an older session can be told apart.
  const uint64_t generation = ++generation_;
  for (ProbeTarget target : kProbeTargets) {
    view_.ClearTarget(target);
    TargetEpisodes& episodes = episodes_[Index(target)];
    episodes.Reset();
    {
      std::lock_guard guard(episodes.lock);
      episodes.rules = settings.rules[Index(target)];
    }
    packetSizes_[Index(target)] = PacketSizeFromText(settings.packetSizeText[Index(target)]);
  }
  // Written before any worker starts; each worker copies its own address.
  addresses_ = {std::move(gateway), settings.outerAddress};
  // No worker runs now: the prober may change with the family of this start.
  if (systemProber_) services_.prober = SystemProber(settings.family);
  // Reset before the workers start; otherwise WorkersEnded would still report the previous
  // session's two finishers.
  finishedWorkers_ = 0;
  workersEnded_.Reset();
  stop_.Reset();
  // Leaves empty handles when logging is off, so WriteLogLine skips every write.
  logs_ = {};
  logFailed_ = false;
  if (settings.logging) OpenLogs(settings);

  // The view gets its start lines even without logging; the flow files get theirs inside
  // OpenTargetLogs.
  view_.AppendLog(ProbeTarget::Gateway, kFlowStartLine);
  view_.AppendLog(ProbeTarget::Outer, kFlowStartLine);
  running_ = true;
  for (ProbeTarget target : kProbeTargets) {
    // Target and generation are captured by value; `this` must outlive the thread, which the
    // destructor's Stop ensures.
    workers_[Index(target)] =
        std::jthread([this, target, generation] { RunProbeWorker(target, generation); });
  }
  return StartResult::Started;
}

void Session::OpenLogs(const SessionSettings& settings) {
  logs_.directory = MakeLogDirectory(services_.programDirectory, services_.now());
  // A missing directory counts as one failure, reported at most once.
  if (logs_.directory.empty()) NoteLogWrite(false);
  NoteLogWrite(OpenTargetLogs(logs_, ProbeTarget::Gateway, LogKind::ResultAndFlow));
  NoteLogWrite(OpenTargetLogs(logs_, ProbeTarget::Outer, LogKind::ResultAndFlow));
  for (ProbeTarget target : kProbeTargets) {
    const RecordingRules& rules = settings.rules[Index(target)];
    // Record files open only for the kinds switched on at start. SetRecording opens none, so lines
    // of a kind switched on later are skipped.
    if (rules.recordHighPing) {
      NoteLogWrite(OpenTargetLogs(logs_, target, LogKind::HighPingRecord));
    }
    if (rules.recordTimeout) NoteLogWrite(OpenTargetLogs(logs_, target, LogKind::TimeoutRecord));
  }
}

void Session::RequestStop() { stop_.Request(); }

bool Session::WorkersEnded() const { return finishedWorkers_.load() == 2; }

void Session::WaitForWorkers() {
  std::unique_lock lock(finishedMutex_);
  // The predicate covers a notify that happened before this wait and any spurious wake-up.
  finishedCv_.wait(lock, [this] { return finishedWorkers_.load() == 2; });
}

void Session::Stop() {
  if (!running_) return;
  RequestStop();
  FinishStop();
}

void Session::FinishStop() {
  if (!running_) return;
  WaitForWorkers();  // returns at once after WorkersEnded
  // Safe to join here because both workers have already marked themselves finished.
  for (auto& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
  // Outer first, then gateway, as the stop order requires.
  view_.AppendLog(ProbeTarget::Outer, "\r\n" + std::string(kStopLine));
  view_.AppendLog(ProbeTarget::Gateway, "\r\n" + std::string(kStopLine));
  for (ProbeTarget target : kProbeTargets) {
    TargetLogFiles& files = logs_.Of(target);
    // The result file gets no stop line, while the flow file gets one before it closes.
    CloseFile(files.result);
    WriteLogLine(files.flow, kStopLine);
    CloseFile(files.flow);
  }
  // Runs after the joins, so no worker can add an episode while open ones are closed.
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
      WriteLogLine(file, EpisodeLine(closed.episode));
    }
    CloseFile(file);
    // Also enabled for an episode that the stop itself just closed.
    if (state.Count(kind) > 0) view_.EnableRecordButton(target, kind);
  }
}

void Session::WriteLogLine(FileHandle& file, std::string_view line) {
  // An empty handle is skipped without counting as a failure.
  if (file) NoteLogWrite(AppendLine(file, line));
}

void Session::NoteLogWrite(bool written) {
  // The exchange lets only the first failure of a session reach the view; Start clears the flag.
  if (!written && !logFailed_.exchange(true)) view_.LoggingFailed();
}

void Session::MarkWorkerFinished() {
  bool last = false;
  {
    std::lock_guard guard(finishedMutex_);
    // Counting under the mutex means exactly one worker sees 2, even when both finish at once.
    last = ++finishedWorkers_ == 2;
    if (last) workersEnded_.Set();
  }
  finishedCv_.notify_all();
  // Called outside the lock, and only by the last worker to finish.
  if (last) view_.WorkersEnded();
}

void Session::SetRecording(ProbeTarget target, EpisodeKind kind, bool on) {
  TargetEpisodes& state = episodes_[Index(target)];
  std::lock_guard guard(state.lock);
  (kind == EpisodeKind::HighPing ? state.rules.recordHighPing : state.rules.recordTimeout) = on;
  // Cleared in the same locked step, so a worker never sees the new switch together with the old
  // open flag.
  state.open[Index(kind)] = false;
}

void Session::SetThreshold(ProbeTarget target, int32_t thresholdMs) {
  TargetEpisodes& state = episodes_[Index(target)];
  std::lock_guard guard(state.lock);
  state.rules.thresholdMs = thresholdMs;
}

void Session::SetIgnoreCount(ProbeTarget target, EpisodeKind kind, int32_t count) {
  TargetEpisodes& state = episodes_[Index(target)];
  std::lock_guard guard(state.lock);
  (kind == EpisodeKind::HighPing ? state.rules.highPingIgnore : state.rules.timeoutIgnore) = count;
}

RecordingRules Session::Rules(ProbeTarget target) {
  TargetEpisodes& state = episodes_[Index(target)];
  std::lock_guard guard(state.lock);
  return state.rules;
}

std::vector<FluctuationEpisode> Session::Episodes(ProbeTarget target, EpisodeKind kind) {
  return episodes_[Index(target)].Snapshot(kind);
}

RecordListContent Session::RecordList(ProbeTarget target, EpisodeKind kind) {
  return RecordListLines(episodes_[Index(target)], kind);
}

}  // namespace qv
