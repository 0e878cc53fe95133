// Feeds the session's diagnosis with every probe and puts what it then says (the verdict, the
// gateway as a reference, the outage times) into the figures that the metrics show.
#pragma once

#include "cli/probe_feed.h"
#include "cli/target_figures.h"
#include "core/live_diagnosis.h"

namespace qv::cli {

class DiagnosisFigures : public ProbeListener {
 public:
  DiagnosisFigures(LiveDiagnosis& diagnosis, FiguresBook& book)
      : diagnosis_(diagnosis), book_(book) {}
  void OnProbe(const ProbeUpdate& update) override;

 private:
  LiveDiagnosis& diagnosis_;
  FiguresBook& book_;
};

}  // namespace qv::cli
