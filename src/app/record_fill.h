// The record list window's filling worker: it copies the four episode lists once, each under
// its target's episode lock only while the lines are built (the source does that), and hands
// every list to the window's thread through a channel. The window's thread applies them; the
// worker never calls a window, so a window closed during the fill cannot block it, and its
// closing never waits for the worker.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/episodes.h"
#include "core/probe_target.h"

namespace qv::app {

// The four lists in filling order: gateway HighPing, gateway Timeout, outer HighPing, outer
// Timeout.
inline constexpr std::array<std::pair<ProbeTarget, EpisodeKind>, 4> kRecordRows = {{
    {ProbeTarget::Gateway, EpisodeKind::HighPing},
    {ProbeTarget::Gateway, EpisodeKind::Timeout},
    {ProbeTarget::Outer, EpisodeKind::HighPing},
    {ProbeTarget::Outer, EpisodeKind::Timeout},
}};

// One list's content as it is built: under the target's episode lock, released on return.
using RecordSource = std::function<RecordListContent(ProbeTarget, EpisodeKind)>;

struct RecordRow {
  size_t row = 0;  // index into kRecordRows
  RecordListContent content;
};

// Between the worker and the window. Hand posts `message` to `window` when the queue was
// empty; Close (the window's destroy handler) refuses every later Hand and asks the worker to
// stop. Posting happens under the lock that Close takes, so no post reaches a window after
// its destroy handler ran.
class RecordFillChannel {
 public:
  RecordFillChannel(HWND window, UINT message) : window_(window), message_(message) {}

  bool StopRequested() const { return stop_.load(); }
  // False when the window is gone: the worker then ends.
  bool Hand(RecordRow row);
  std::deque<RecordRow> Take();
  void Close();

 private:
  std::mutex mutex_;
  std::deque<RecordRow> rows_;
  bool closed_ = false;
  std::atomic<bool> stop_{false};
  HWND window_;
  UINT message_;
};

// FillRecordLists: the worker's body. Checks the stop request before and after each list.
void FillRecordLists(const RecordSource& source, RecordFillChannel& channel);

// Starts a worker running FillRecordLists. Workers asked to stop are not waited for; the
// ones that have ended are joined at the next start.
void StartRecordFill(RecordSource source, std::shared_ptr<RecordFillChannel> channel);
// Joins every worker (each ends within one list's build once asked to stop). For the end of
// the program, before the episode lists they read go away.
void JoinRecordFills();
// Workers that have not ended yet.
size_t RecordFillsRunning();

}  // namespace qv::app
