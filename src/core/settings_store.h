// The user's choices in ini.ini (section "pingtest"), shared by both editions.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/episodes.h"
#include "core/probe_target.h"
#include "platform/ip_address.h"

namespace qv {

inline constexpr std::string_view kSettingsFileName = "ini.ini";
inline constexpr std::string_view kSettingsSection = "pingtest";

// The outer address list offered when none is stored ("0"); the first is the default.
inline constexpr std::array<std::string_view, 2> kDefaultOuterHosts = {"www.baidu.com",
                                                                       "www.qq.com"};

class SettingsStore {
 public:
  explicit SettingsStore(std::string path) : path_(std::move(path)) {}
  const std::string& path() const { return path_; }

  std::string ReadSetting(std::string_view key, std::string_view defaultValue) const;
  int32_t ReadSettingInt(std::string_view key, std::string_view defaultValue) const;
  void WriteSetting(std::string_view key, std::string_view value) const;  // failures ignored
  // Several keys at once, in this order (one rewrite where the platform allows).
  void WriteSettings(const std::vector<std::pair<std::string, std::string>>& values) const;
  // Empty when the file can be read or does not exist yet; otherwise why not.
  std::string ReadProblem() const;

 private:
  std::string path_;
};

// What the main window shows after loading the settings.
struct MainSettings {
  std::string gatewayAddress;
  std::string outerAddress;  // the first default host when "0" or missing
  std::array<std::string, 2> thresholdText = {"500", "500"};  // as stored, by target
  std::array<int32_t, 2> highPingIgnore = {0, 0};             // 0..3, or -1 for none chosen
  std::array<int32_t, 2> timeoutIgnore = {0, 0};
  std::array<bool, 2> recordHighPing = {false, false};
  std::array<bool, 2> recordTimeout = {false, false};
  bool logging = false;
  std::array<int32_t, 2> packetSize = {32, 32};  // clamped to 32..1024
  FamilyChoice family = FamilyChoice::Ipv4First;  // kFamilySettingKey: "4", "6", else both

  RecordingRules Rules(ProbeTarget target) const;
};

// Reads every main-window key. Like the window's load it writes back the four record
// switches and the clamped packet sizes, so a first run leaves those six keys in the file;
// they are written together, in that order, after the reads.
MainSettings LoadMainSettings(const SettingsStore& store);

// The per-target keys: the target's prefix ("gway" / "outer"), "_" and a part.
enum class TargetSetting {
  Address,         // "ip"
  Threshold,       // "pi_time"
  HighPingIgnore,  // "pi_num"
  TimeoutIgnore,   // "ou_num"
  RecordHighPing,  // "pi_start"
  RecordTimeout,   // "ou_start"
  PacketSize,      // "size"
};
std::string SettingKey(ProbeTarget target, TargetSetting setting);

// The record switch of a target's episode kind.
std::string RecordSettingKey(ProbeTarget target, EpisodeKind kind);

inline constexpr std::string_view kLogSettingKey = "log";
inline constexpr std::string_view kTraceSizeSettingKey = "tracert";
// How names resolve: "4" IPv4 only, "6" IPv6 only, anything else (or none) IPv4, else IPv6.
// Read at each start, never written.
inline constexpr std::string_view kFamilySettingKey = "ip_version";
FamilyChoice FamilyFromText(std::string_view text);

}  // namespace qv
