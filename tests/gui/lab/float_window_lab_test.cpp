// The floating status window's labels after real replies from the lab, read from the screen as
// a user sees them: the gateway target is the lab's blackhole address, whose probes all time
// out; the outer target is the scripted responder, whose delay walks through the latency
// classes. A reply may come later than scripted on a loaded machine, so each label is checked
// against the latency it shows: colours of that latency's class, and never below the script.
#include <cmath>
#include <cstdio>
#include <regex>

#include "app/window_contract.h"
#include "gui_test.h"
#include "harness/tool_windows.h"
#include "lab_app.h"
#include "lab_control.h"

namespace qv::gui {
namespace {

constexpr int kLabelLimitMs = 30000;  // a time-out shows after the probe's 5 s wait
constexpr int kFailure = -1;
constexpr int kLeastTextPixels = 8;  // a few characters' strokes at the least

struct Look {
  COLORREF text, background;
};

constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255);

Look LookOf(int latencyMs) {
  if (latencyMs == kFailure) return {kWhite, kBlack};
  if (latencyMs <= 80) return {kBlack, RGB(0, 255, 0)};
  if (latencyMs <= 240) return {kBlack, RGB(0, 255, 255)};
  if (latencyMs <= 400) return {kBlack, RGB(255, 255, 0)};
  return {kWhite, RGB(255, 0, 0)};
}

int Distance(COLORREF a, COLORREF b) {
  const int r = GetRValue(a) - GetRValue(b), g = GetGValue(a) - GetGValue(b),
            b2 = GetBValue(a) - GetBValue(b);
  return static_cast<int>(std::sqrt(double(r * r + g * g + b2 * b2)));
}

struct TextPixelCount {
  int nearText = 0;   // nearer to the text colour than half the way from the background
  int exactText = 0;  // exactly the text colour (shown for comparison only)
};

// Pixels of the label drawn in the text colour. Glyphs are smoothed into the background at
// their edges, how much depends on the machine's fonts and their settings (anti-aliasing,
// sub-pixel order, hinting), so only the cores of the strokes keep the exact colour: a few
// pixels on one machine, dozens on another. A pixel nearer to the text colour than half the
// way from the background is text on every machine. The label's last columns lie outside
// the window.
TextPixelCount TextPixels(HWND label, Look look) {
  RECT rect{};
  GetWindowRect(label, &rect);
  const int width = rect.right - rect.left;
  const int halfway = Distance(look.text, look.background) / 2;
  const std::vector<COLORREF> pixels = ScreenPixels(label);
  TextPixelCount count;
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (int(i % width) >= width - 2) continue;
    count.nearText += Distance(pixels[i], look.text) < halfway;
    count.exactText += pixels[i] == look.text;
  }
  return count;
}

// The latency a label's text shows after `prefix`: kFailure for "超时", -2 for anything else.
int ShownLatency(const std::string& text, const std::string& prefix) {
  if (text == prefix + "超时") return kFailure;
  std::smatch match;
  static const std::regex ms("([0-9]{1,5})ms");
  if (text.rfind(prefix, 0) != 0) return -2;
  const std::string rest = text.substr(prefix.size());
  return std::regex_match(rest, match, ms) ? std::stoi(match[1]) : -2;
}

// Waits until the label shows a failure (leastMs kFailure) or a latency of at least leastMs,
// in the colours of what it shows, with its text unchanged while the colours were read.
// Gives what it saw last.
::testing::AssertionResult ShowsLook(HWND label, const std::string& prefix, int leastMs) {
  std::string seen;
  const bool shown = WaitFor(
      [&] {
        const std::string text = TextOf(label);
        const int latency = ShownLatency(text, prefix);
        const Look look = LookOf(latency);
        const COLORREF background = LabelBackground(label);
        const TextPixelCount textPixels = TextPixels(label, look);
        char colours[128];
        snprintf(colours, sizeof colours,
                 " on rgb(%d,%d,%d), %d pixels near rgb(%d,%d,%d) (%d exactly)",
                 GetRValue(background), GetGValue(background), GetBValue(background),
                 textPixels.nearText, GetRValue(look.text), GetGValue(look.text),
                 GetBValue(look.text), textPixels.exactText);
        seen = "\"" + text + "\"" + colours;
        const bool expected = leastMs == kFailure ? latency == kFailure : latency >= leastMs;
        return expected && background == look.background &&
               textPixels.nearText >= kLeastTextPixels && TextOf(label) == text;
      },
      kLabelLimitMs);
  if (!shown) return ::testing::AssertionFailure() << "last seen: " << seen;
  return ::testing::AssertionSuccess() << seen;
}

// Waits until two requests have reached the responder since `base`: the label then shows
// the reply to one of them or a later one.
bool TwoRequestsSince(int base) {
  return WaitFor([&] { return lab::ResponderRequests() >= base + 2; }, kLabelLimitMs);
}

TEST(FloatWindowLab, LabelsShowEachLatencyClassAndTheTimeOutInTheirColours) {
  ASSERT_TRUE(lab::Responder("0"));
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  ASSERT_TRUE(dir.Write("ini.ini", IniText({{"gway_ip", lab::Env("QV_LAB_BLACKHOLE")},
                                            {"outer_ip", lab::Env("QV_LAB_RSP_ADDR")}})));
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  app.Click(kIdBtnStart);
  ASSERT_TRUE(WaitFor([&] { return app.Enabled(kIdBtnStop); })) << app.Describe();
  app.Click(kIdBtnWindow);
  HWND window = WaitForFloatWindow(app);
  ASSERT_TRUE(window) << app.Describe();
  HWND gateway = GetDlgItem(window, kIdFloatLabelWg);
  HWND outer = GetDlgItem(window, kIdFloatLabelWw);

  const auto gatewayShown = ShowsLook(gateway, "  IP:", kFailure);
  EXPECT_TRUE(gatewayShown) << "gateway";
  EXPECT_EQ(TextOf(gateway), "  IP:超时");

  // Script, and the least latency its replies can show.
  const std::pair<const char*, int> cases[] = {
      {"0", 0}, {"150", 150}, {"300", 300}, {"500", 500}, {"drop", kFailure}};
  for (const auto& [script, leastMs] : cases) {
    SCOPED_TRACE(script);
    ASSERT_TRUE(lab::Responder(script));
    ASSERT_TRUE(TwoRequestsSince(lab::ResponderRequests()));
    const auto outerShown = ShowsLook(outer, "外网:", leastMs);
    EXPECT_TRUE(outerShown);
    std::printf("  responder %s: %s\n", script, outerShown.message());
  }
  EXPECT_EQ(TextOf(outer), "外网:超时");
  // And back: the first reply after the time-outs turns the label green again.
  ASSERT_TRUE(lab::Responder("0"));
  EXPECT_TRUE(ShowsLook(outer, "外网:", 0));
  ExpectClosed(app);
}

}  // namespace
}  // namespace qv::gui
