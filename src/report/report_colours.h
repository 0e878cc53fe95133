// The report's colours, which the Windows program's live graph paints as well: one palette,
// so that a target, a loss or a verdict looks the same on the page and in the window.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/diagnosis_rules.h"

namespace qv {

struct Rgb {
  uint8_t red, green, blue;
};

inline constexpr std::array<Rgb, 2> kTargetColours = {{{0x1f, 0x77, 0xb4}, {0x2c, 0xa0, 0x2c}}};
inline constexpr Rgb kLossColour = {0xd6, 0x27, 0x28};
// By Verdict: local, beyond the gateway, mixed, gateway only, unknown.
inline constexpr std::array<Rgb, kVerdictCount> kVerdictColours = {{{0xe6, 0x55, 0x0d},
                                                                    {0x6a, 0x51, 0xa3},
                                                                    {0x8c, 0x6d, 0x31},
                                                                    {0xbd, 0xbd, 0x22},
                                                                    {0x99, 0x99, 0x99}}};
inline constexpr Rgb kPlotBackground = {0xfb, 0xfb, 0xfb};
// A target's band (its replies' least to greatest) and an outage's shade lie over the plot's
// background at these opacities.
inline constexpr double kBandOpacity = 0.45;
inline constexpr double kOutageOpacity = 0.22;

// "#1f77b4"; the three-digit form ("#999") where it says the same.
std::string CssColour(Rgb colour);
// The page's style sheet, its colours taken from the palette.
std::string ReportStyle();

}  // namespace qv
