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
  struct Work {
    int32_t pingStartLatency = 0;     // latency of the reply that opened the high-ping episode
    int32_t pingCalmCount = 0;        // calm replies in a row since the last high one
    int32_t timeoutStartLatency = 0;  // credited to the start of a timeout episode: 5000
    int32_t timeoutCalmCount = 0;     // good replies in a row inside the timeout episode
  };

  std::mutex lock;
  std::array<std::vector<FluctuationEpisode>, 2> lists;  // by EpisodeKind
  std::array<bool, 2> open = {false, false};             // by EpisodeKind
  Work work;

  // Empties the lists and clears the flags and working values (a new session).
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

// Opens and closes episodes for one probe's latency (-1 = failed). Returns the episodes
// this probe closed, in closing order, for the caller to announce and log outside the lock.
std::vector<ClosedEpisode> RecordEpisodes(TargetEpisodes& state, const RecordingRules& rules,
                                          int32_t latencyMs, const EpisodeClock& clock);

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
