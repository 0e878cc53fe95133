// The two monitored targets; everything per target exists twice, in this order.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qv {

enum class ProbeTarget : int32_t { Gateway = 0, Outer = 1 };

inline constexpr std::array<ProbeTarget, 2> kProbeTargets = {ProbeTarget::Gateway,
                                                             ProbeTarget::Outer};

inline constexpr size_t Index(ProbeTarget target) { return static_cast<size_t>(target); }

// Log folder names: "IP" and "外网".
inline constexpr std::string_view TargetFolderName(ProbeTarget target) {
  return target == ProbeTarget::Gateway ? std::string_view("IP") : std::string_view("外网");
}

}  // namespace qv
