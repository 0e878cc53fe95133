// One session of the terminal edition from start to exit code, whatever shows it: the live
// or plain screen, or the --json event stream. They differ only in their view, in what they
// show once the session has started and in what they write once it has stopped.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/output_channel.h"
#include "cli/outputs/fleet_outputs.h"
#include "cli/outputs/route_watch_output.h"
#include "cli/probe_feed.h"
#include "core/session.h"

namespace qv::cli {

// The part of a session that a front end brings.
class SessionFront {
 public:
  virtual ~SessionFront() = default;
  // What the session shows its probes on; it outlives the session.
  virtual SessionView& view() = 0;
  // `onLost` stops the session when the front end's output is gone for good.
  virtual void OnOutputLost(std::function<void()> onLost) = 0;
  // Takes the route watch's JSON event lines (from any thread); empty: the front end shows
  // none.
  virtual std::function<void(std::string)> RouteEvents() { return {}; }
  // The route watch of this session, before it starts; it outlives the session.
  virtual void ShowRoute(const RouteWatchOutput&) {}
  // Right after the start, before the first probe is shown and before the route watch starts.
  virtual void Started(Session&) {}
  // Shows the probes as they come, until both workers have ended.
  virtual void RunUntilWorkersEnded() = 0;
  // After the stop's own lines and the outputs' end (`closed`: the episodes that the stop
  // closed): what the front end writes of the ended session; `route` is the stopped watch,
  // if any. False when the report that --report asked for could not be written.
  virtual bool Ended(Session& session, const std::vector<StopClosedEpisode>& closed,
                     const RouteWatchOutput* route) = 0;
  virtual bool loggingHasFailed() = 0;
};

// Runs the session until the probe limit, a stop signal or an output that has gone; then the
// stop, the outputs' end, the front end's end and the end of the session's output. Every
// probe goes to the outputs' listeners (and, with `watchRoute`, the route watch's) before the
// view. Returns the exit code.
int DriveSession(SessionFront& front, const SessionSettings& settings,
                 const SessionServices& services, FleetOutputs& outputs, bool watchRoute,
                 OutputChannel& out, OutputChannel& errors);

}  // namespace qv::cli
