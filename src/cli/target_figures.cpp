/*
 * Turns probe results into per-target counters and session figures for the outputs beside the
 * screen. Workers feed FiguresBook through OnProbe and the diagnosis through NoteDiagnosis, the
 * stop closes open episodes with CloseAtStop, and readers take copies with Snapshot; each of these
 * holds the same mutex.
 */
#include "cli/target_figures.h"

#include <chrono>

#include "platform/icmp.h"

namespace qv::cli {

std::string_view ProbeResultName(int32_t status) {
  if (status == 0) return "reply";
  if (status == static_cast<int32_t>(ip_status::kReqTimedOut)) return "timeout";
  return "failure";
}

std::string_view TargetKey(ProbeTarget target) {
  return target == ProbeTarget::Gateway ? "gateway" : "outer";
}

std::string_view EpisodeKindKey(EpisodeKind kind) {
  return kind == EpisodeKind::HighPing ? "high_ping" : "timeout";
}

double UnixSeconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

FiguresBook::FiguresBook(const std::array<std::string, 2>& addresses,
                         std::function<double()> wallClock)
    : wallClock_(std::move(wallClock)) {
  targets_.session.startSeconds = wallClock_();
  for (ProbeTarget target : kProbeTargets) {
    targets_[Index(target)].address = addresses[Index(target)];
    // Until the first probe, a target's last-probe time is the start, so its age counts from
    // there.
    targets_[Index(target)].lastProbeSeconds = targets_.session.startSeconds;
  }
}

void FiguresBook::OnProbe(const ProbeUpdate& u) {
  std::lock_guard guard(mutex_);
  TargetFigures& f = targets_[Index(u.target)];
  f.address = u.address;
  f.Add(u.latencyMs);
  ++f.probesByStatus[u.status];
  // Closings are applied before openings, so an update that closes and reopens the same kind
  // leaves that kind open.
  for (const ClosedEpisode& closed : u.closedEpisodes) {
    ++f.episodesClosed[Index(closed.kind)];
    f.episodeOpen[Index(closed.kind)] = false;
  }
  for (const OpenedEpisode& opened : u.openedEpisodes) {
    ++f.episodesOpened[Index(opened.kind)];
    f.episodeOpen[Index(opened.kind)] = true;
  }
  f.recent.push_back(u.latencyMs);
  // Keeps at most kRecentLatencies values: the 513th push drops the oldest.
  if (f.recent.size() > kRecentLatencies) f.recent.pop_front();
  f.lastProbeSeconds = wallClock_();
}

void FiguresBook::ExpectDiagnosis() {
  std::lock_guard guard(mutex_);
  targets_.session.diagnosed = true;
}

void FiguresBook::NoteDiagnosis(ProbeTarget target, int64_t second, int32_t latencyMs,
                                const LineNow& now) {
  std::lock_guard guard(mutex_);
  targets_.session.diagnosed = true;
  targets_.session.line = now;
  outages_.Add(target, second, latencyMs, now);
  // Both targets' down times are copied again after each add, not only the probed target's.
  for (ProbeTarget t : kProbeTargets) targets_[Index(t)].downMs = outages_.DownMs(t);
}

void FiguresBook::CloseAtStop(ProbeTarget target, EpisodeKind kind) {
  std::lock_guard guard(mutex_);
  TargetFigures& f = targets_[Index(target)];
  // Only an open episode is counted, so closing one that a probe already closed, or a second call,
  // adds nothing.
  if (!f.episodeOpen[Index(kind)]) return;
  f.episodeOpen[Index(kind)] = false;
  ++f.episodesClosed[Index(kind)];
}

FiguresSnapshot FiguresBook::Snapshot() {
  std::lock_guard guard(mutex_);
  return targets_;
}

}  // namespace qv::cli
