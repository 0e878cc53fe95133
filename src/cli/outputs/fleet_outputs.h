// The outputs for long runs and fleets beside the screen: the figures every output shares,
// the metrics file and the metrics server.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/fleet_options.h"
#include "cli/outputs/diagnosis_figures.h"
#include "cli/outputs/metrics_file.h"
#include "cli/outputs/metrics_server.h"
#include "cli/target_figures.h"
#include "core/session.h"

namespace qv::cli {

struct StopClosedEpisode {
  ProbeTarget target;
  ClosedEpisode closed;
};

class FleetOutputs {
 public:
  explicit FleetOutputs(const std::array<std::string, 2>& addresses) : book_(addresses) {}

  // Starts the metrics outputs the options ask for; an error text when one cannot start.
  std::string Open(const FleetOptions& options);
  // Every probe also goes to `diagnosis`, and the metrics show what it says. Before Listeners.
  void FeedDiagnosis(LiveDiagnosis& diagnosis);
  // What the probe feed hands every probe to, in order.
  std::vector<ProbeListener*> Listeners();
  FiguresBook& book() { return book_; }

  // After Session::FinishStop: the episodes that the stop closed (counted in the figures)
  // and a last metrics file with the final figures.
  std::vector<StopClosedEpisode> Finish(Session& session);

 private:
  FiguresBook book_;
  std::optional<DiagnosisFigures> diagnosis_;
  std::unique_ptr<MetricsFileWriter> file_;
  std::unique_ptr<MetricsServer> server_;
};

}  // namespace qv::cli
