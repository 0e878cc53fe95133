// A test session: two probe workers, their statistics, log files and episodes, and the
// start and stop commands' work below the windows.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/episodes.h"
#include "platform/stop_signal.h"
#include "core/latency_stats.h"
#include "core/log_files.h"
#include "core/probe.h"
#include "core/probe_target.h"
#include "core/session_view.h"
#include "platform/wake_event.h"
#include "util/date_time.h"

namespace qv {

// The outside world of a session; tests replace each piece.
struct SessionServices {
  Prober prober;  // default: SystemProber in the family each start's settings choose
  std::function<int64_t()> uptimeTicks;   // default: the platform's UptimeTicks
  std::function<DateTime()> now;          // default: the platform's CurrentTime
  std::chrono::milliseconds pause{1000};  // between two probes of a worker
  std::string programDirectory;           // holds log/ (default: ProgramDirectory())
  int32_t probeLimit = 0;                 // > 0: each worker ends after that many probes
};

// What the start command reads from the window.
struct SessionSettings {
  std::string gatewayAddress;  // trimmed here; empty refuses the start
  std::string outerAddress;    // taken as it is, may be empty
  bool logging = false;
  std::array<RecordingRules, 2> rules;  // by target; the record switches also open files
  std::array<std::string, 2> packetSizeText = {"32", "32"};  // as typed; clamped to 32..1024
  FamilyChoice family = FamilyChoice::Ipv4First;  // how the system prober resolves names
};

enum class StartResult { Started, EmptyGateway };

inline constexpr std::string_view kEmptyGatewayMessage = "局域网网关不能为空！";

class Session {
 public:
  Session(SessionView& view, SessionServices services = {});
  ~Session();  // stops a running session
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Refuses an empty gateway address before anything changes. Otherwise stops a running
  // session, resets every session field, makes the log files when logging is on, writes the
  // start lines and starts the gateway worker, then the outer worker.
  StartResult Start(const SessionSettings& settings);

  // The stop in three steps, for a front end that must keep its own thread responsive:
  // RequestStop from any thread (a probe waiting for its reply stops waiting at once);
  // then, once WorkersEnded (or the event fires), FinishStop on the front end's thread: the
  // stop lines (outer log box first), the files closed, open episodes closed.
  void RequestStop();
  bool WorkersEnded() const;
  const WakeEvent& WorkersEndedEvent() const { return workersEnded_; }
  void WaitForWorkers();  // blocks until both workers have ended
  void FinishStop();      // nothing when no session runs; waits for the workers if needed

  // RequestStop, WaitForWorkers, FinishStop.
  void Stop();

  bool IsRunning() const { return running_; }

  // Counts the sessions started; every ProbeUpdate carries the number of its session.
  uint64_t generation() const { return generation_.load(); }

  // The record check boxes and their settings, also while a session runs. SetRecording
  // also clears the kind's open flag, in the same step under the target's episode lock.
  void SetRecording(ProbeTarget target, EpisodeKind kind, bool on);
  void SetThreshold(ProbeTarget target, int32_t thresholdMs);
  void SetIgnoreCount(ProbeTarget target, EpisodeKind kind, int32_t count);
  RecordingRules Rules(ProbeTarget target);

  // Under the target's episode lock.
  std::vector<FluctuationEpisode> Episodes(ProbeTarget target, EpisodeKind kind);
  RecordListContent RecordList(ProbeTarget target, EpisodeKind kind);

  const std::string& logDirectory() const { return logs_.directory; }

 private:
  void OpenLogs(const SessionSettings& settings);
  void RunProbeWorker(ProbeTarget target, uint64_t generation);
  ProbeUpdate HandleProbe(ProbeTarget target, int32_t latencyMs, LatencyStats& stats,
                          BucketCounts& counts);
  void MarkWorkerFinished();
  void WriteLogLine(FileHandle& file, std::string_view line);  // skips an empty handle
  void NoteLogWrite(bool written);
  void CloseRecords(ProbeTarget target);

  SessionView& view_;
  SessionServices services_;
  bool systemProber_ = false;  // no prober was given: each start picks its family's
  LogSet logs_;
  std::array<TargetEpisodes, 2> episodes_;
  std::array<std::string, 2> addresses_;
  std::array<int32_t, 2> packetSizes_ = {32, 32};
  bool running_ = false;  // the front end's thread only
  std::atomic<uint64_t> generation_{0};
  StopSignal stop_;
  WakeEvent workersEnded_;  // set when both workers of the session have ended
  std::atomic<int32_t> finishedWorkers_{0};
  std::atomic<bool> logFailed_{false};  // told to the view once per session
  std::mutex finishedMutex_;
  std::condition_variable finishedCv_;
  std::array<std::jthread, 2> workers_;  // last: joined before the members they use go
};

}  // namespace qv
