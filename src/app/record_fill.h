// The record list window's filling worker: it copies the four episode lists once, each under
// its target's episode lock only while the lines are built (the source does that), and posts
// every list to the window's mailbox. The window's thread applies them; the worker never calls
// a window, so a window closed during the fill cannot block it, and its closing never waits
// for the worker: the closed mailbox is the worker's stop request.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <utility>

#include "app/win/mailbox.h"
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

// Shared by the window and its worker: the worker may outlive the window.
using RecordRows = Mailbox<RecordRow>;

// FillRecordLists: the worker's body. Checks the stop request (a closed mailbox) before and
// after each list.
void FillRecordLists(const RecordSource& source, RecordRows& rows);

// Starts a worker running FillRecordLists. Workers asked to stop are not waited for; the
// ones that have ended are joined at the next start.
void StartRecordFill(RecordSource source, std::shared_ptr<RecordRows> rows);
// Joins every worker (each ends within one list's build once asked to stop). For the end of
// the program, before the episode lists they read go away.
void JoinRecordFills();
// Workers that have not ended yet.
size_t RecordFillsRunning();

}  // namespace qv::app
