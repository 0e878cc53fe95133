// The --json output: one JSON object per line for the session's start, every probe, every
// episode opened and closed, and the stop with the final figures.
#pragma once

#include <array>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "cli/output_channel.h"
#include "cli/target_figures.h"
#include "core/diagnosis.h"
#include "core/session_view.h"

namespace qv::cli {

struct SessionStartInfo {
  std::string time;  // "yyyy-MM-dd HH:mm:ss"
  std::array<std::string, 2> addresses;
  std::string logDirectory;  // empty without logging
  std::array<RecordingRules, 2> rules;
};

std::string StartEventLine(const SessionStartInfo& info);
// The probe's line, then an episode_close line per episode it closed, then an episode_open
// line per episode it opened (the order in which the recorder did it). `sequence` counts the
// target's probes from 1.
std::vector<std::string> ProbeEventLines(const ProbeUpdate& update, uint64_t sequence);
std::string EpisodeCloseLine(ProbeTarget target, const ClosedEpisode& closed, bool atStop);
std::string FiguresJson(const TargetFigures& figures);
// With a diagnosis, its figures under "diagnosis" (after the targets).
std::string StopEventLine(const std::string& time, const FiguresSnapshot& figures,
                          const SessionDiagnosis* diagnosis = nullptr);
// {"event":"logging_failed","time":...}: the log files miss lines from then on.
std::string LoggingFailedEventLine(const std::string& time);

// Turns probes into lines on the workers' threads and writes them on the front end's.
class JsonView : public SessionView {
 public:
  explicit JsonView(OutputChannel& out) : out_(out) {}

  void ShowProbe(ProbeUpdate update) override;
  void ClearTarget(ProbeTarget) override {}
  void AppendLog(ProbeTarget, std::string_view) override {}
  void EnableRecordButton(ProbeTarget, EpisodeKind) override {}
  void WorkersEnded() override;
  void LoggingFailed() override;

  // Called once, on the front end's thread, when the output is gone for good (`| head -1`).
  void OnOutputLost(std::function<void()> onLost) { onOutputLost_ = std::move(onLost); }
  // The front end's thread only. Begin writes its line ahead of any probe's; Write after
  // every probe's handed over so far.
  void Begin(const std::string& line);
  void Write(const std::string& line);
  // Any thread: written with the probes' lines, in the order queued.
  void Queue(std::string line);
  void RunUntilWorkersEnded();  // writes the probes' lines as they come
  // Whether LoggingFailed has come: the log files miss lines.
  bool loggingHasFailed();

 private:
  void WriteQueued();
  void WriteText(const std::string& text);

  OutputChannel& out_;
  std::function<void()> onOutputLost_;  // the front end's thread
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> queued_;             // guarded by mutex_
  std::array<uint64_t, 2> sequences_ = {0, 0};  // guarded by mutex_
  bool workersEnded_ = false;                   // guarded by mutex_
  bool loggingFailed_ = false;                  // guarded by mutex_
};

}  // namespace qv::cli
