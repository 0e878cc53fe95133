// What the notification icon and its balloons say about the line: the light of the latest
// probes, and the notices of an outer outage that lasts (and of its end), at most one a
// minute. Time is the flow stamps' clock (second * 1000), so the rules do not depend on
// when the window's thread gets to run.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/diagnosis.h"
#include "core/settings_store.h"
#include "report/live_graph.h"

namespace qv {

enum class LineLight : uint8_t {
  None = 0,      // no probe yet
  Calm = 1,      // both targets answered within their thresholds
  HighPing = 2,  // a reply above its target's threshold
  Timeout = 3,   // a probe was lost
};

// By the latest probe of each target (-1 lost, kNoProbe none yet): the worse one decides.
inline constexpr int32_t kNoProbe = INT32_MIN;
LineLight LightOf(const std::array<int32_t, 2>& latestMs,
                  const std::array<int32_t, 2>& thresholdsMs);

// ini.ini keys of the balloons: "alert_balloon" (1 on, 0 off) and "alert_seconds" (how long
// an outage lasts before its notice, 1..3600). A missing or unreadable value is the default.
inline constexpr std::string_view kAlertBalloonKey = "alert_balloon";
inline constexpr std::string_view kAlertSecondsKey = "alert_seconds";
struct AlertSettings {
  bool balloons = true;
  int32_t afterSeconds = 10;
};
AlertSettings ReadAlertSettings(const SettingsStore& store);

struct OutageNotice {
  int64_t durationMs = 0;
  Verdict verdict = Verdict::Unknown;
  bool ended = false;
};

class OutageAlerts {
 public:
  static constexpr int64_t kMinGapMs = 60000;
  // The diagnosis needs a few lost probes before it can say where an outage lies: the notice
  // of a lasting outage waits for a verdict until the outage is this long, then says what is
  // known.
  static constexpr int64_t kVerdictWaitMs = 25000;

  explicit OutageAlerts(AlertSettings settings = {}) : settings_(settings) {}
  // After each probe fed to `graph`, with the stamp of that probe: the notice to show now.
  // A notice that comes within a minute of the last one waits, and a newer one replaces it,
  // so the end of a short outage is still told, a minute after its start.
  std::optional<OutageNotice> Update(const LiveGraph& graph, int64_t nowMs);

 private:
  AlertSettings settings_;
  int64_t trackedStartMs_ = INT64_MIN;  // the outage being watched
  bool trackedOpen_ = false;
  bool announced_ = false;  // its "lasting" notice was made
  std::optional<OutageNotice> waiting_;
  std::optional<int64_t> lastShownMs_;
};

}  // namespace qv
