/*
 * Fills the report's style sheet with the shared palette. ReportStyle copies the template and
 * replaces each "@name" mark with the value MarkValue finds for it. Colours are written by
 * CssColour and opacities by CssOpacity.
 */
#include "report/report_colours.h"

#include <cstdio>
#include <string_view>
#include <utility>

#include "report/report_page_assets.h"

namespace qv {
namespace {

// ".45" for 0.45: the style sheet's way of writing an opacity.
std::string CssOpacity(double opacity) {
  char text[16];
  // With "%.2f", 0.45 prints "0.45" and then loses its leading zero; 1.0 stays "1.00".
  std::snprintf(text, sizeof text, "%.2f", opacity);
  std::string_view s = text;
  if (s.starts_with("0")) s.remove_prefix(1);
  return std::string(s);
}

std::string MarkValue(std::string_view name) {
  // Built once, on first use; a name matches only when its text is equal.
  static const std::pair<std::string_view, std::string> kMarks[] = {
      {"t0", CssColour(kTargetColours[0])},   {"t1", CssColour(kTargetColours[1])},
      {"loss", CssColour(kLossColour)},       {"plot", CssColour(kPlotBackground)},
      {"v0", CssColour(kVerdictColours[0])},  {"v1", CssColour(kVerdictColours[1])},
      {"v2", CssColour(kVerdictColours[2])},  {"v3", CssColour(kVerdictColours[3])},
      {"v4", CssColour(kVerdictColours[4])},  {"band", CssOpacity(kBandOpacity)},
      {"outage", CssOpacity(kOutageOpacity)},
  };
  for (const auto& [mark, value] : kMarks) {
    if (mark == name) return value;
  }
  return "@" + std::string(name);  // not a mark: "@media" stays as it is
}

bool IsMarkCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

std::string CssColour(Rgb c) {
  char text[8];
  // A channel divisible by 17 (0x11) has two equal hex digits, so one digit can stand for it: 0x99
  // / 17 = 9, and {0x99, 0x99, 0x99} becomes "#999".
  const bool shortForm = c.red % 17 == 0 && c.green % 17 == 0 && c.blue % 17 == 0;
  if (shortForm) {
    std::snprintf(text, sizeof text, "#%x%x%x", c.red / 17, c.green / 17, c.blue / 17);
  } else {
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red, c.green, c.blue);
  }
  return text;
}

std::string ReportStyle() {
  const std::string_view sheet = kReportStyleTemplate;
  std::string out;
  out.reserve(sheet.size());
  for (size_t i = 0; i < sheet.size();) {
    if (sheet[i] != '@') {
      out += sheet[i++];
      continue;
    }
    // A mark runs from '@' through the lowercase letters and digits after it: "@t0;" gives the
    // name "t0" and stops at ';'. A lone '@' gives an empty name, which MarkValue returns as "@".
    size_t end = i + 1;
    while (end < sheet.size() && IsMarkCharacter(sheet[end])) ++end;
    out += MarkValue(sheet.substr(i + 1, end - i - 1));
    i = end;
  }
  return out;
}

}  // namespace qv
