// The two monitored targets and every text that differs between them. Everything per target
// exists twice, in this order.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

enum class ProbeTarget : int32_t { Gateway = 0, Outer = 1 };

inline constexpr std::array<ProbeTarget, 2> kProbeTargets = {ProbeTarget::Gateway,
                                                             ProbeTarget::Outer};

inline constexpr size_t Index(ProbeTarget target) { return static_cast<size_t>(target); }

struct TargetTexts {
  std::string_view name;            // "IP" / "外网": UI text and log folder name
  std::string_view settingsPrefix;  // "gway" / "outer": ini keys begin with it and "_"
  std::string_view baseCaption;     // panel caption before any probe
  std::string_view floatPrefix;     // floating window label before the latency
  std::string_view highPingTitle;   // first line of the record files
  std::string_view timeoutTitle;
  std::string_view highPingListCaption;  // the record list window's group boxes
  std::string_view timeoutListCaption;
  std::string_view displayName;  // "IP（网关）" / "外网": the graphs' and the report's titles
};

inline constexpr std::array<TargetTexts, 2> kTargetTexts = {{
    {"IP", "gway", "IP地址测试结果", "  IP:", "IP高ping值列表", "IP超时/丢包列表", "IP高ping值列表",
     "IP超时/丢包列表", "IP（网关）"},
    {"外网", "outer", "外网地址测试结果", "外网:", "外网高ping值列表", "外网超时/丢包列表",
     "网址高ping值列表", "网址超时/丢包列表", "外网"},
}};

inline constexpr const TargetTexts& TextsOf(ProbeTarget target) {
  return kTargetTexts[Index(target)];
}

// What the graphs and the report call a target: "IP（网关）" and "外网".
inline constexpr std::string_view TargetDisplayName(ProbeTarget target) {
  return TextsOf(target).displayName;
}

// Log folder names: "IP" and "外网".
inline constexpr std::string_view TargetFolderName(ProbeTarget target) {
  return TextsOf(target).name;
}

}  // namespace qv
