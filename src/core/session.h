// A test session: two probe workers, their statistics, log files and episodes, and the
// start and stop commands' work below the windows.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/episodes.h"
#include "core/interruptible_wait.h"
#include "core/latency_stats.h"
#include "core/log_files.h"
#include "core/probe.h"
#include "core/probe_target.h"
#include "core/session_view.h"
#include "util/date_time.h"

namespace qv {

// The outside world of a session; tests replace each piece.
struct SessionServices {
  Prober prober = SystemProber();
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
  std::array<bool, 2> recordHighPing = {false, false};  // check boxes at the start, by target
  std::array<bool, 2> recordTimeout = {false, false};
  std::array<std::string, 2> packetSizeText = {"32", "32"};  // as typed; clamped to 32..1024
};

enum class StartResult { Started, EmptyGateway };

inline constexpr std::string_view kEmptyGatewayMessage = "局域网网关不能为空！";

// Payload size from the size box text: 32..1024, 32 for a text that is not a number.
int32_t PacketSizeFromText(std::string_view text);

class Session {
 public:
  Session(SessionView& view, SessionServices services = {});
  ~Session();  // stops a running session
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Refuses an empty gateway address before anything changes. Otherwise resets every
  // session field, makes the log files when logging is on, writes the start lines to the
  // log boxes and starts the gateway worker, then the outer worker.
  StartResult Start(const SessionSettings& settings);

  // Asks both workers to stop and joins them, writes the stop lines (outer log box first),
  // closes the files and closes episodes still open. Nothing happens when none runs.
  void Stop();

  bool IsRunning() const { return running_; }

  // Asks both workers to end after their current step; safe from any thread (a signal
  // handler's thread, say). Stop() still has to follow.
  void RequestStop() { stop_.Request(); }

  // Blocks until both workers have ended: by themselves (probeLimit) or after RequestStop.
  void WaitForWorkers();

  // Under the target's episode lock.
  std::vector<FluctuationEpisode> Episodes(ProbeTarget target, EpisodeKind kind);
  RecordListContent RecordList(ProbeTarget target, EpisodeKind kind);

  const std::string& logDirectory() const { return logs_.directory; }

 private:
  void OpenLogs(const SessionSettings& settings);
  void RunProbeWorker(ProbeTarget target);
  void HandleProbe(ProbeTarget target, int32_t latencyMs, LatencyStats& stats,
                   BucketCounts& counts);
  void MarkWorkerFinished();
  void CloseRecords(ProbeTarget target);

  SessionView& view_;
  SessionServices services_;
  LogSet logs_;
  std::array<TargetEpisodes, 2> episodes_;
  std::array<std::string, 2> addresses_;
  std::array<int32_t, 2> packetSizes_ = {32, 32};
  bool running_ = false;
  StopSignal stop_;
  std::mutex finishedMutex_;
  std::condition_variable finishedCv_;
  int32_t finishedWorkers_ = 0;          // guarded by finishedMutex_
  std::array<std::jthread, 2> workers_;  // last: joined before the members they use go
};

}  // namespace qv
