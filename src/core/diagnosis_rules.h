// The diagnosis' rules, one function per rule, in the order the README states them
// ("How Quorvane tells where a fault is"). They see counts only; diagnosis.cpp keeps them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace qv {

enum class Verdict : uint8_t {
  Local = 0,          // before the gateway: this computer, Wi-Fi, cable, router
  BeyondGateway = 1,  // the gateway answered: the provider or further
  Mixed = 2,          // both
  GatewayOnly = 3,    // the gateway lost while the outer host answered
  Unknown = 4,        // nothing to hold the outer host's trouble against
};
inline constexpr size_t kVerdictCount = 5;

// Whether the gateway's answers can tell a local fault from one beyond it.
enum class GatewayReference : uint8_t {
  Usable = 0,
  LimitsPing = 1,     // it drops its own ping replies (loses clearly more than the outer host,
                      // whose probes cross the same link): judged against its own baseline
  NeverAnswered = 2,  // no answer at all: wrong address, or no reference yet
};

// What the gateway did while the outer host was down, and what came before.
struct OutageEvidence {
  uint64_t lostProbes = 0;             // the outer host's, in this outage
  uint32_t gatewayProbes = 0;          // the gateway's, sent while the outer host was surely down
  uint32_t gatewayAnswered = 0;        // of those, answered
  bool gatewayAnsweredBefore = false;  // the gateway answered before this outage began
  uint64_t outerProbesBefore = 0;      // the outer host's probes and losses outside judged
  uint64_t outerLostBefore = 0;        // outages so far, for the random-loss rule
  uint64_t baselineProbes = 0;         // the gateway's probes outside judged outages so far
  uint64_t baselineLost = 0;
  bool judgedAlone = false;  // judged on its own (rules 2 and 3), not by the rates
};

// Losses outside the outages judged on their own: compared as rates (rule 4).
struct BriefLosses {
  uint64_t outerProbes = 0;
  uint64_t outerLost = 0;
  uint64_t gatewayProbes = 0;
  uint64_t gatewayLost = 0;
};

// The whole session's losses, by where the rules put them.
struct LossFigures {
  uint64_t outerProbes = 0;
  uint64_t outerLost = 0;
  uint64_t gatewayProbes = 0;
  uint64_t gatewayLost = 0;
  uint64_t gatewayAnswered = 0;
  BriefLosses brief;
  Verdict briefVerdict = Verdict::Unknown;
  // The outer host's lost probes: those of outages judged on their own by their verdict, the
  // brief ones split by the rate comparison.
  std::array<uint64_t, kVerdictCount> lostBy{};
};

// What the gateway's latest probe showed when an outer reply was high.
enum class GatewayState : uint8_t { NoData = 0, Calm = 1, Slow = 2, Lost = 3 };
inline constexpr size_t kGatewayStateCount = 4;

struct HighEvidence {
  std::array<uint64_t, kGatewayStateCount> outerHighBy{};  // outer high replies by gateway state
};

struct HighFigures {
  HighEvidence all;
  uint64_t gatewayHigh = 0;
};

// Rule 1: the gateway as a reference.
GatewayReference GatewayReferenceOf(const LossFigures& losses);

// Rule 2: an outage may be judged on its own when it is long enough for the gateway to be seen
// during it and too long to be a run of the outer host's own random losses.
bool LongAndRare(const OutageEvidence& evidence);

// Rule 3: such an outage against the gateway's own baseline: Unknown when the gateway is no
// reference for it; nothing when the gateway's probes during it do not decide (its losses
// then go to the rates of rule 4).
std::optional<Verdict> OutageVerdict(const OutageEvidence& evidence, GatewayReference reference);

// Rule 4: brief losses, by rates: which explanation fits the two targets' loss counts best.
Verdict BriefLossVerdict(const BriefLosses& brief, GatewayReference reference);
// How many of the brief outer losses the local link explains (the rest lie beyond).
uint64_t LocallyExplained(const BriefLosses& brief);

// Rule 5: the session's verdict on losses, from where its lost probes were put.
Verdict LossHeadline(const LossFigures& losses);

// Rule 6: high ping, by what the gateway did at the same time.
Verdict HighVerdict(const HighEvidence& evidence);

}  // namespace qv
