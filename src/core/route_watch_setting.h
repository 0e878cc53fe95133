// Whether a session with logging on also watches the route to the outer host: the ini.ini key
// "route_watch" ("0" off; missing or anything else on). Only read, never written.
#pragma once

#include <string_view>

#include "core/settings_store.h"

namespace qv {

inline constexpr std::string_view kRouteWatchSettingKey = "route_watch";

bool ReadRouteWatchSetting(const SettingsStore& store);

}  // namespace qv
