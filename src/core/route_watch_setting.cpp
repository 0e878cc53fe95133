/*
 * Reads the route_watch key trimmed, so " 0 " also switches watching off.
 */
#include "core/route_watch_setting.h"

#include "util/text_ops.h"

namespace qv {

bool ReadRouteWatchSetting(const SettingsStore& store) {
  return TrimText(store.ReadSetting(kRouteWatchSettingKey, "1")) != "0";
}

}  // namespace qv
