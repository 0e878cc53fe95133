// The notification icon's pictures of the line's state: a disc in green (calm), yellow (high
// ping) or red (time-outs), at the small icon size. Made once, destroyed with their owner.
#pragma once

#include <windows.h>

#include <array>

#include "report/line_alerts.h"

namespace qv::app {

COLORREF LightColour(LineLight light);

class LineLightIcons {
 public:
  LineLightIcons() = default;
  ~LineLightIcons();
  LineLightIcons(const LineLightIcons&) = delete;
  LineLightIcons& operator=(const LineLightIcons&) = delete;

  // The picture of `light`, made on first use; `fallback` (the program's icon) for None.
  HICON Of(LineLight light, HICON fallback);

 private:
  std::array<HICON, 4> icons_{};
};

}  // namespace qv::app
