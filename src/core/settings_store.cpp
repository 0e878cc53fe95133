/*
 * Reads and writes the user's settings as key/value text in one ini section at the store's path,
 * and turns them into the main window's MainSettings. Every read goes through ReadSetting, so a
 * missing key yields the caller's default text, and ReadSettingInt parses that text. SettingKey
 * builds each per-target key from the target's prefix and a part chosen by TargetSetting.
 * LoadMainSettings makes every read first, gathers the record switches and packet sizes in a
 * queue, and then hands them to one WriteSettings call.
 */
#include "core/settings_store.h"

#include <algorithm>

#include "core/probe.h"
#include "platform/ini.h"
#include "util/conversions.h"
#include "util/text_ops.h"

namespace qv {
namespace {

// A drop-down of "0".."3": a larger stored number selects the last item, a negative one
// leaves nothing selected (-1).
int32_t IgnoreIndex(int32_t stored) { return stored < 0 ? -1 : std::min(stored, 3); }

// A record check box is loaded and then "clicked", which stores its state again.
bool LoadSwitch(const SettingsStore& store, const std::string& key, IniValues& writes) {
  // Any nonzero number counts as on, and a missing key reads as "0", which is off. The queued
  // value is normalised, so a stored "5" is written back as "1".
  const bool on = store.ReadSettingInt(key, "0") != 0;
  writes.emplace_back(key, on ? "1" : "0");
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

void SettingsStore::WriteSettings(const IniValues& values) const {
  IniWriteAll(path_, kSettingsSection, values);
}

std::string SettingsStore::ReadProblem() const { return IniReadProblem(path_); }

std::string SettingKey(ProbeTarget target, TargetSetting setting) {
  // kParts follows TargetSetting's order because the enum's value indexes it, so a setting added
  // to the enum needs its part at the same position.
  static constexpr std::string_view kParts[] = {"ip",       "pi_time",  "pi_num", "ou_num",
                                                "pi_start", "ou_start", "size"};
  return std::string(TextsOf(target).settingsPrefix) + "_" +
         std::string(kParts[static_cast<size_t>(setting)]);
}

std::string RecordSettingKey(ProbeTarget target, EpisodeKind kind) {
  // Any kind other than HighPing selects the timeout switch.
  return SettingKey(target, kind == EpisodeKind::HighPing ? TargetSetting::RecordHighPing
                                                          : TargetSetting::RecordTimeout);
}

RecordingRules MainSettings::Rules(ProbeTarget target) const {
  const size_t i = Index(target);
  // Negative ignore indexes (-1, nothing chosen) become 0 here, and ThresholdFromText turns the
  // stored threshold text into a number.
  return {recordHighPing[i], ThresholdFromText(thresholdText[i]), std::max(highPingIgnore[i], 0),
          recordTimeout[i], std::max(timeoutIgnore[i], 0)};
}

MainSettings LoadMainSettings(const SettingsStore& store) {
  MainSettings s;
  IniValues writes;
  s.gatewayAddress =
      store.ReadSetting(SettingKey(ProbeTarget::Gateway, TargetSetting::Address), "");
  s.outerAddress = store.ReadSetting(SettingKey(ProbeTarget::Outer, TargetSetting::Address), "0");
  // A missing key reads the default "0", so an absent key and a stored "0" both become the first
  // default outer host.
  if (s.outerAddress == "0") s.outerAddress = kDefaultOuterHosts[0];
  for (ProbeTarget target : kProbeTargets) {
    const size_t i = Index(target);
    s.thresholdText[i] = store.ReadSetting(SettingKey(target, TargetSetting::Threshold), "500");
    s.highPingIgnore[i] =
        IgnoreIndex(store.ReadSettingInt(SettingKey(target, TargetSetting::HighPingIgnore), "0"));
    s.timeoutIgnore[i] =
        IgnoreIndex(store.ReadSettingInt(SettingKey(target, TargetSetting::TimeoutIgnore), "0"));
    s.recordHighPing[i] =
        LoadSwitch(store, SettingKey(target, TargetSetting::RecordHighPing), writes);
    s.recordTimeout[i] =
        LoadSwitch(store, SettingKey(target, TargetSetting::RecordTimeout), writes);
  }
  s.logging = store.ReadSettingInt(kLogSettingKey, "0") != 0;
  for (ProbeTarget target : kProbeTargets) {
    const std::string key = SettingKey(target, TargetSetting::PacketSize);
    s.packetSize[Index(target)] = PacketSizeFromText(store.ReadSetting(key, "32"));
    // The value PacketSizeFromText made of the stored text is written back, not the text itself,
    // so a stored size it changed is replaced in the file.
    writes.emplace_back(key, IntText(s.packetSize[Index(target)]));
  }
  // The text is trimmed first, so " 6 " selects IPv6 only, because FamilyFromText compares exact
  // texts.
  s.family = FamilyFromText(TrimText(store.ReadSetting(kFamilySettingKey, "")));
  // The queue holds each target's two record switches from the first loop, then each target's
  // packet size, both in kProbeTargets order.
  store.WriteSettings(writes);
  return s;
}

FamilyChoice FamilyFromText(std::string_view text) {
  if (text == "4") return FamilyChoice::Ipv4Only;
  if (text == "6") return FamilyChoice::Ipv6Only;
  return FamilyChoice::Ipv4First;
}

}  // namespace qv
