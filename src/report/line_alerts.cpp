/*
 * Decides the tray light from the latest probes and turns LiveGraph's open outage into notices:
 * Update follows the open outage by its start, announces it once it has lasted long enough,
 * announces its end only if its start was announced, and holds a notice until kMinGapMs has passed
 * since the last one shown.
 */
#include "report/line_alerts.h"

#include <algorithm>
#include <string>

#include "util/text_ops.h"

namespace qv {

LineLight LightOf(const std::array<int32_t, 2>& latestMs,
                  const std::array<int32_t, 2>& thresholdsMs) {
  LineLight light = LineLight::None;
  for (size_t t = 0; t < latestMs.size(); ++t) {
    LineLight own = LineLight::Calm;
    if (latestMs[t] == kNoProbe) continue;
    if (latestMs[t] < 0)
      own = LineLight::Timeout;
    else if (latestMs[t] > thresholdsMs[t])
      own = LineLight::HighPing;
    // The enum's order ranks the lights, so max keeps the worst, and a target at kNoProbe adds
    // nothing.
    light = std::max(light, own);
  }
  return light;
}

AlertSettings ReadAlertSettings(const SettingsStore& store) {
  AlertSettings settings;
  const std::string on = TrimText(store.ReadSetting(kAlertBalloonKey, "1"));
  settings.balloons = on != "0";
  const int32_t seconds = store.ReadSettingInt(kAlertSecondsKey, "10");
  if (seconds >= 1 && seconds <= 3600) settings.afterSeconds = seconds;
  return settings;
}

std::optional<OutageNotice> OutageAlerts::Update(const LiveGraph& graph, int64_t nowMs) {
  if (!settings_.balloons) return std::nullopt;
  if (const GraphOutage* open = graph.OpenOutage()) {
    if (!trackedOpen_ || open->startMs != trackedStartMs_) {
      trackedStartMs_ = open->startMs;
      trackedOpen_ = true;
      announced_ = false;
    }
    const int64_t lasted = std::max(nowMs, open->endMs) - open->startMs;
    const int64_t dueMs = int64_t{settings_.afterSeconds} * 1000;
    // Without a verdict the notice waits for the later of the user's delay and kVerdictWaitMs:
    // with 10 s set, an Unknown outage is told at 25 s.
    const bool judged =
        open->verdict != Verdict::Unknown || lasted >= std::max(dueMs, kVerdictWaitMs);
    if (!announced_ && lasted >= dueMs && judged) {
      waiting_ = OutageNotice{lasted, open->verdict, false};
      announced_ = true;
    }
  } else if (trackedOpen_) {
    trackedOpen_ = false;
    const GraphOutage& ended = graph.lastEnded();
    if (announced_ && ended.startMs == trackedStartMs_) {
      waiting_ = OutageNotice{ended.endMs - ended.startMs, ended.verdict, true};
    }
  }
  if (!waiting_ || (lastShownMs_ && nowMs - *lastShownMs_ < kMinGapMs)) return std::nullopt;
  lastShownMs_ = nowMs;
  std::optional<OutageNotice> shown = waiting_;
  waiting_.reset();
  return shown;
}

}  // namespace qv
