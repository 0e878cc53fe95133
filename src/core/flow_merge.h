// Both targets' probes in one time order, from any two feeds of flow samples.
#pragma once

#include <array>

#include "core/flow_line.h"
#include "core/probe_target.h"

namespace qv {

// Hands out the probes of both feeds by their stamps, the gateway's first at an equal stamp.
// `next(target, sample)` fills a target's next probe, false at its end; `take(target, sample)`
// receives each probe; `ended(target)` hears of each feed's end once, as soon as it is known.
template <typename Next, typename Take, typename Ended>
void MergeByTime(Next&& next, Take&& take, Ended&& ended) {
  std::array<FlowSample, 2> sample{};
  std::array<bool, 2> has{};
  for (ProbeTarget target : kProbeTargets) {
    has[Index(target)] = next(target, sample[Index(target)]);
    if (!has[Index(target)]) ended(target);
  }
  while (has[0] || has[1]) {
    const size_t t = !has[1] || (has[0] && sample[0].second <= sample[1].second) ? 0 : 1;
    take(kProbeTargets[t], sample[t]);
    has[t] = next(kProbeTargets[t], sample[t]);
    if (!has[t]) ended(kProbeTargets[t]);
  }
}

}  // namespace qv
