// Hands every probe of a session to the outputs beside the screen (figures, events, metrics)
// and passes every call on to the view that shows the session.
#pragma once

#include <vector>

#include "core/session_view.h"

namespace qv::cli {

// Called on a probe worker's thread, once per probe, before the view sees the probe. A
// listener must not wait for the front end's thread.
class ProbeListener {
 public:
  virtual ~ProbeListener() = default;
  virtual void OnProbe(const ProbeUpdate& update) = 0;
};

class ProbeFeed : public SessionView {
 public:
  ProbeFeed(SessionView& view, std::vector<ProbeListener*> listeners)
      : view_(view), listeners_(std::move(listeners)) {}

  void ShowProbe(ProbeUpdate update) override {
    for (ProbeListener* listener : listeners_) listener->OnProbe(update);
    view_.ShowProbe(std::move(update));
  }
  void ClearTarget(ProbeTarget target) override { view_.ClearTarget(target); }
  void AppendLog(ProbeTarget target, std::string_view text) override {
    view_.AppendLog(target, text);
  }
  void EnableRecordButton(ProbeTarget target, EpisodeKind kind) override {
    view_.EnableRecordButton(target, kind);
  }
  void WorkersEnded() override { view_.WorkersEnded(); }
  void LoggingFailed() override { view_.LoggingFailed(); }

 private:
  SessionView& view_;
  const std::vector<ProbeListener*> listeners_;
};

}  // namespace qv::cli
