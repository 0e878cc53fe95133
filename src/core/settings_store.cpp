#include "core/settings_store.h"

#include <algorithm>

#include "core/session.h"
#include "platform/ini.h"
#include "util/conversions.h"

namespace qv {
namespace {

std::string Key(ProbeTarget target, std::string_view part) {
  return (target == ProbeTarget::Gateway ? "gway_" : "outer_") + std::string(part);
}

// A drop-down of "0".."3": a larger stored number selects the last item, a negative one
// leaves nothing selected (-1).
int32_t IgnoreIndex(int32_t stored) { return stored < 0 ? -1 : std::min(stored, 3); }

// A record check box is loaded and then "clicked", which stores its state again.
bool LoadSwitch(const SettingsStore& store, const std::string& key) {
  const bool on = store.ReadSettingInt(key, "0") != 0;
  store.WriteSetting(key, on ? "1" : "0");
  return on;
}

}  // namespace

std::string SettingsStore::ReadSetting(std::string_view key, std::string_view defaultValue) const {
  return IniRead(path_, kSettingsSection, key, defaultValue);
}

int32_t SettingsStore::ReadSettingInt(std::string_view key, std::string_view defaultValue) const {
  return TextToInt(ReadSetting(key, defaultValue));
}

void SettingsStore::WriteSetting(std::string_view key, std::string_view value) const {
  IniWrite(path_, kSettingsSection, key, value);
}

std::string_view AddressKey(ProbeTarget target) {
  return target == ProbeTarget::Gateway ? "gway_ip" : "outer_ip";
}

RecordingRules MainSettings::Rules(ProbeTarget target) const {
  const size_t i = Index(target);
  return {recordHighPing[i], ThresholdFromText(thresholdText[i]), std::max(highPingIgnore[i], 0),
          recordTimeout[i], std::max(timeoutIgnore[i], 0)};
}

MainSettings LoadMainSettings(const SettingsStore& store) {
  MainSettings s;
  s.gatewayAddress = store.ReadSetting("gway_ip", "");
  s.outerAddress = store.ReadSetting("outer_ip", "0");
  if (s.outerAddress == "0") s.outerAddress = kDefaultOuterHosts[0];
  for (ProbeTarget target : kProbeTargets) {
    const size_t i = Index(target);
    s.thresholdText[i] = store.ReadSetting(Key(target, "pi_time"), "500");
    s.highPingIgnore[i] = IgnoreIndex(store.ReadSettingInt(Key(target, "pi_num"), "0"));
    s.timeoutIgnore[i] = IgnoreIndex(store.ReadSettingInt(Key(target, "ou_num"), "0"));
    s.recordHighPing[i] = LoadSwitch(store, Key(target, "pi_start"));
    s.recordTimeout[i] = LoadSwitch(store, Key(target, "ou_start"));
  }
  s.logging = store.ReadSettingInt("log", "0") != 0;
  for (ProbeTarget target : kProbeTargets) {
    const std::string key = Key(target, "size");
    s.packetSize[Index(target)] = PacketSizeFromText(store.ReadSetting(key, "32"));
    store.WriteSetting(key, IntText(s.packetSize[Index(target)]));
  }
  return s;
}

}  // namespace qv
