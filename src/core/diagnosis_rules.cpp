#include "core/diagnosis_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv {
namespace {

// Rule 1: a gateway that loses this much more than the outer host drops its own replies.
constexpr double kLimitsPingMargin = 0.2;
constexpr uint64_t kLimitsPingMinLosses = 10;
// Rule 2: an outage of at least this many lost probes, this unlikely as a run of random
// losses, is judged on its own.
constexpr uint64_t kLongOutageProbes = 3;
constexpr double kRareRun = 0.001;
// Rule 3: how unlikely the gateway's answers must be for a working local link.
constexpr double kSilentGateway = 0.05;
constexpr double kFewerAnswers = 0.01;
constexpr uint32_t kMinAnswers = 3;  // a link that was up, not a few lucky packets
// Rule 4: the most a working gateway loses, and what one more free rate must earn.
constexpr double kCleanGatewayLoss = 0.0001;
constexpr double kMixedPenalty = 5.0;
constexpr double kMixedLocalShare = 0.2;
constexpr double kClearlyBetter = 2.0;  // a likelihood e^2 = 7.4 times the next explanation's
// Rule 5: the smaller side of a mixed verdict: a share of the losses, or an outage's worth.
constexpr double kMixedShare = 0.1;
constexpr double kMixedLostProbes = 3;
// Rule 6: four fifths one way decide.
constexpr uint64_t kDecidingFifths = 4;

double Rate(uint64_t part, uint64_t whole) {
  return whole == 0 ? 0.0 : double(part) / double(whole);
}

// Log-likelihood of `lost` of `probes` at loss rate `rate` (binomial, without the constant).
double LogLikelihood(uint64_t lost, uint64_t probes, double rate) {
  double ll = 0;
  if (lost > 0) ll += double(lost) * std::log(rate);
  if (probes > lost) ll += double(probes - lost) * std::log1p(-rate);
  return ll;
}

// ... at the rate that fits best, capped at `highest`.
double BestLogLikelihood(uint64_t lost, uint64_t probes, double highest = 1.0) {
  if (probes == 0) return 0;
  const double rate = std::min(Rate(lost, probes), highest);
  if (lost > 0 && rate == 0) return -std::numeric_limits<double>::infinity();
  if (rate >= 1.0) return lost == probes ? 0 : -std::numeric_limits<double>::infinity();
  return LogLikelihood(lost, probes, rate);
}

// P(X <= k) for X ~ Binomial(n, p): summed in logs up to a thousand probes, beyond that by
// the normal approximation (a month-long outage has millions of gateway probes).
double BinomialAtMost(uint64_t k, uint64_t n, double p) {
  if (k >= n || p <= 0) return 1.0;
  if (p >= 1) return 0.0;
  if (n > 1000) {
    const double mean = double(n) * p;
    const double sd = std::sqrt(mean * (1 - p));
    return 0.5 * std::erfc(-(double(k) + 0.5 - mean) / (sd * std::sqrt(2.0)));
  }
  const double logP = std::log(p), logQ = std::log1p(-p);
  double sum = 0;
  for (uint64_t i = 0; i <= k; ++i) {
    const double logTerm = std::lgamma(double(n) + 1) - std::lgamma(double(i) + 1) -
                           std::lgamma(double(n - i) + 1) + double(i) * logP + double(n - i) * logQ;
    sum += std::exp(logTerm);
  }
  return std::min(sum, 1.0);
}

}  // namespace

GatewayReference GatewayReferenceOf(const LossFigures& l) {
  if (l.gatewayAnswered == 0) return GatewayReference::NeverAnswered;
  const double gateway = Rate(l.gatewayLost, l.gatewayProbes);
  const double outer = Rate(l.outerLost, l.outerProbes);
  if (l.gatewayLost >= kLimitsPingMinLosses && gateway > 2 * outer + kLimitsPingMargin) {
    return GatewayReference::LimitsPing;
  }
  return GatewayReference::Usable;
}

bool LongAndRare(const OutageEvidence& e) {
  if (e.lostProbes < kLongOutageProbes || e.gatewayProbes == 0) return false;
  // Random loss on the local link makes runs of the outer host's losses too; its rate is the
  // lower of the outer host's so far and the gateway's so far, the outage included (a gateway
  // that limits its replies loses more than its link). Two more losses are assumed, so that
  // the first minutes of a session do not count a run as rare on too little.
  const double outer = double(e.outerLostBefore + 2) / double(e.outerProbesBefore + 2);
  const double gateway = double(e.baselineLost + (e.gatewayProbes - e.gatewayAnswered) + 2) /
                         double(e.baselineProbes + e.gatewayProbes + 2);
  const double rate = std::min(outer, gateway);
  const double expectedRuns = double(e.outerProbesBefore + 1) * std::pow(rate, e.lostProbes);
  return expectedRuns < kRareRun;
}

std::optional<Verdict> OutageVerdict(const OutageEvidence& e, GatewayReference reference) {
  const bool inside = e.gatewayAnswered > 0;  // it answered while the outer host was down
  if (reference == GatewayReference::NeverAnswered || !(e.gatewayAnsweredBefore || inside)) {
    return Verdict::Unknown;
  }
  if (e.gatewayProbes == 0) return std::nullopt;
  // The gateway's own baseline loss, one loss and one answer assumed.
  const double baseline = double(e.baselineLost + 1) / double(e.baselineProbes + 2);
  if (!inside) {
    const double silentByChance = std::pow(baseline, double(e.gatewayProbes));
    if (silentByChance < kSilentGateway) return Verdict::Local;
    return std::nullopt;
  }
  if (e.gatewayAnswered < kMinAnswers) return std::nullopt;
  const double fewerByChance = BinomialAtMost(e.gatewayAnswered, e.gatewayProbes, 1 - baseline);
  return fewerByChance < kFewerAnswers ? Verdict::Mixed : Verdict::BeyondGateway;
}

Verdict BriefLossVerdict(const BriefLosses& b, GatewayReference reference) {
  if (b.outerLost == 0 || reference != GatewayReference::Usable) return Verdict::Unknown;
  // Local: one loss rate for both targets, since the outer host's probes cross the same link.
  const double local =
      BestLogLikelihood(b.gatewayLost + b.outerLost, b.gatewayProbes + b.outerProbes);
  // Beyond: a gateway that loses next to nothing, the outer host at a rate of its own.
  const double beyond = BestLogLikelihood(b.gatewayLost, b.gatewayProbes, kCleanGatewayLoss) +
                        BestLogLikelihood(b.outerLost, b.outerProbes);
  // Mixed: a lossy local link and more beyond it; one more free rate, so it must fit better.
  double mixed = -std::numeric_limits<double>::infinity();
  const bool outerLosesMore =
      Rate(b.outerLost, b.outerProbes) > Rate(b.gatewayLost, b.gatewayProbes);
  if (outerLosesMore && double(LocallyExplained(b)) >= kMixedLocalShare * double(b.outerLost)) {
    mixed = BestLogLikelihood(b.gatewayLost, b.gatewayProbes) +
            BestLogLikelihood(b.outerLost, b.outerProbes) - kMixedPenalty;
  }
  // The best explanation decides when it fits clearly better than the others; otherwise the
  // losses were too few to tell.
  const std::array<std::pair<double, Verdict>, 3> fits = {
      {{local, Verdict::Local}, {beyond, Verdict::BeyondGateway}, {mixed, Verdict::Mixed}}};
  const auto best = std::max_element(fits.begin(), fits.end());
  for (const auto& fit : fits) {
    if (&fit != &*best && fit.first > best->first - kClearlyBetter) return Verdict::Unknown;
  }
  return best->second;
}

uint64_t LocallyExplained(const BriefLosses& b) {
  const double expected = Rate(b.gatewayLost, b.gatewayProbes) * double(b.outerProbes);
  return std::min(b.outerLost, uint64_t(std::llround(expected)));
}

Verdict LossHeadline(const LossFigures& l) {
  const auto& by = l.lostBy;
  const double mixed = double(by[size_t(Verdict::Mixed)]);
  const double local = double(by[size_t(Verdict::Local)]) + mixed / 2;
  const double beyond = double(by[size_t(Verdict::BeyondGateway)]) + mixed / 2;
  const double unknown = double(by[size_t(Verdict::Unknown)]);
  if (local + beyond == 0 || unknown > local + beyond) return Verdict::Unknown;
  if (std::min(local, beyond) >= kMixedShare * (local + beyond) ||
      std::min(local, beyond) >= kMixedLostProbes) {
    return Verdict::Mixed;
  }
  return local > beyond ? Verdict::Local : Verdict::BeyondGateway;
}

Verdict HighVerdict(const HighEvidence& e) {
  const auto& by = e.outerHighBy;
  const uint64_t bad = by[size_t(GatewayState::Lost)] + by[size_t(GatewayState::Slow)];
  const uint64_t calm = by[size_t(GatewayState::Calm)];
  const uint64_t known = bad + calm;
  if (known == 0) return Verdict::Unknown;
  if (calm * 5 >= known * kDecidingFifths) return Verdict::BeyondGateway;
  if (bad * 5 >= known * kDecidingFifths) return Verdict::Local;
  return Verdict::Mixed;
}

}  // namespace qv
