// The floating status window: a 70 x 40 borderless, top-most tool window without owner that
// shows the last probe of each target in the colours of its class. btn_window opens and
// closes it; the stop and the main window's closing close it. Its place is remembered for the
// rest of the program's run (never stored). The window's object lives as long as the window;
// the main window reaches it through the functions below.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "core/latency_stats.h"
#include "core/probe_target.h"

namespace qv::app {

inline constexpr int kFloatWidth = 70, kFloatHeight = 40;
inline constexpr COLORREF kFloatBackground = RGB(128, 160, 128);

struct FloatPlace {
  int left = 0;
  int top = 0;
};

// A remembered place counts only when its coordinates add up to more than 2 (the sum is taken
// in double precision, so no int32 sum can overflow): (0, 0) and (1, 1) count as none.
bool IsRememberedPlace(FloatPlace place);
// The default place: 50 pixels from the right edge of a screen `screenWidth` wide, top 1.
FloatPlace DefaultFloatPlace(int screenWidth, int windowWidth);

// The colours of a label after a probe: by the latency's colour class.
struct FloatLabelLook {
  COLORREF text = RGB(0, 0, 0);
  COLORREF background = kFloatBackground;
};
FloatLabelLook LookOf(LatencyColour colour);
// A label before the first probe: black on the window's own background.
inline constexpr FloatLabelLook kFloatLabelInitialLook{};

// The label texts at creation.
inline constexpr char kFloatInitialWg[] = "  IP:N/A";
inline constexpr char kFloatInitialWw[] = "外网:N/A";

// btn_window toggles the window; a running probe sets its labels (an update after the close
// has no effect).
bool FloatWindowExists();
void OpenFloatWindow();
void CloseFloatWindow();
void SetFloatLabel(ProbeTarget target, std::string_view text, LatencyColour colour);

// The window's handle while it exists (tests), else nullptr.
HWND FloatWindowHandle();
// The process-wide remembered place (float_left, float_top); tests reset it.
FloatPlace RememberedFloatPlace();
void SetRememberedFloatPlace(FloatPlace place);
// The colours a label is drawn in now (tests).
FloatLabelLook FloatLabelLookNow(ProbeTarget target);

}  // namespace qv::app
