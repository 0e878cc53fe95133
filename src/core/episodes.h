// Fluctuation episodes: stretches of high ping or of failed probes, per target.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

enum class EpisodeKind : int32_t { HighPing = 0, Timeout = 1 };

inline constexpr std::array<EpisodeKind, 2> kEpisodeKinds = {EpisodeKind::HighPing,
                                                             EpisodeKind::Timeout};

inline constexpr size_t Index(EpisodeKind kind) { return static_cast<size_t>(kind); }

struct FluctuationEpisode {
  std::string startText;   // local time of the opening, "yyyy-MM-dd HH:mm:ss"
  int32_t durationMs = 0;  // 0 while open
  int64_t startTicks = 0;  // uptime in 100 ns at the opening while open; 0 once closed

  bool IsOpen() const { return startTicks != 0 && durationMs == 0; }
  bool IsClosed() const { return startTicks == 0; }
};

// What the user chose for one target, read on every probe.
struct RecordingRules {
  bool recordHighPing = false;
  int32_t thresholdMs = 500;   // a reply above it is high
  int32_t highPingIgnore = 0;  // calm replies ignored inside a high-ping episode, 0..3
  bool recordTimeout = false;
  int32_t timeoutIgnore = 0;  // good replies ignored inside a timeout episode, 0..3
};

// A threshold text below 1 (or not a number) means 500; an ignore index of -1 means 0.
int32_t ThresholdFromText(std::string_view text);

// One target's episode state. `lock` guards every other member; it is never held across a
// front-end call.
struct TargetEpisodes {
  // The working values of one kind while its episode is open.
  struct Work {
    int32_t startLatency = 0;  // credited to the start: the opening reply's latency, or
                               // 5000 (a failed probe waited its time-out)
    int32_t calmCount = 0;     // calm replies in a row since the last qualifying one
  };

  std::mutex lock;
  RecordingRules rules;                                  // what the user chose
  std::array<std::vector<FluctuationEpisode>, 2> lists;  // by EpisodeKind
  std::array<bool, 2> open = {false, false};             // by EpisodeKind
  std::array<Work, 2> work;                              // by EpisodeKind

  // Empties the lists and clears the flags and working values (a new session); the rules
  // stay.
  void Reset();
  size_t Count(EpisodeKind kind);
  // A copy of one list, taken under the lock.
  std::vector<FluctuationEpisode> Snapshot(EpisodeKind kind);
};

// The clocks the recorder reads: uptime ticks for durations, a stamp for the opening.
struct EpisodeClock {
  std::function<int64_t()> uptimeTicks;
  std::function<std::string()> nowText;
};

struct ClosedEpisode {
  EpisodeKind kind;
  FluctuationEpisode episode;
};

// Opens and closes episodes for one probe's latency (-1 = failed) by the state's rules.
// Returns the episodes this probe closed, in closing order, for the caller to announce and
// log outside the lock.
std::vector<ClosedEpisode> RecordEpisodes(TargetEpisodes& state, int32_t latencyMs,
                                          const EpisodeClock& clock);

// The duration of an episode opened at `startTicks` and closed at `nowTicks` (uptime in
// 100 ns): the elapsed whole milliseconds, plus `adjustMs`, truncated toward zero.
int32_t EpisodeDurationMs(int64_t startTicks, int64_t nowTicks, double adjustMs);

// Closes an episode left open at the session's stop: its duration is the time since its
// opening. Returns it when one was open.
std::vector<ClosedEpisode> CloseOpenEpisodesAtStop(TargetEpisodes& state, EpisodeKind kind,
                                                   int64_t nowTicks);

// "发生在:<start>  约:<seconds, 3 decimals>秒"
std::string EpisodeLine(const FluctuationEpisode& episode);

// One list as the record list shows it: a line per finished episode, in opening order, and
// the number of records (open ones included), which decides whether "无数据" shows.
struct RecordListContent {
  size_t recordCount = 0;
  std::vector<std::string> lines;
};
RecordListContent RecordListLines(TargetEpisodes& state, EpisodeKind kind);

}  // namespace qv
