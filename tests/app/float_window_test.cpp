// The floating status window in this process: its placement rule, its style, its labels and
// their colours, and label updates that meet a closed window.
#include "app/float_window.h"

#include <gtest/gtest.h>

#include <climits>

#include "app/pump_until.h"
#include "app/win/win_text.h"
#include "app/window_contract.h"

namespace qv::app {
namespace {

using test::PumpUntil;

// The cases pin the threshold: a coordinate sum of 2 is not remembered and 3 is, while negative
// sums never are.
TEST(FloatPlacement, RememberedOnlyWhenTheCoordinatesAddUpToMoreThanTwo) {
  struct Case {
    FloatPlace place;
    bool remembered;
  };
  const Case cases[] = {
      {{0, 0}, false},
      {{1, 1}, false},
      {{2, 0}, false},
      {{0, 2}, false},
      {{3, 0}, true},
      {{300, 200}, true},
      {{-5, 8}, true},
      {{-300, -200}, false},
      {{1800, 1}, true},
      {{INT_MAX, INT_MAX}, true},  // no int32 overflow: the sum is a double
      {{INT_MIN, INT_MIN}, false},
  };
  for (const Case& c : cases) {
    // Streams the coordinates so that a failing case can be told from the others.
    EXPECT_EQ(IsRememberedPlace(c.place), c.remembered) << c.place.left << "," << c.place.top;
  }
}

// With a 70-pixel-wide window the default left is the screen width minus 120, so 1920 gives 1800
// and 1024 gives 904.
TEST(FloatPlacement, DefaultPlaceIsFiftyPixelsFromTheRightEdgeOneBelowTheTop) {
  FloatPlace place = DefaultFloatPlace(1920, 70);
  EXPECT_EQ(place.left, 1800);
  EXPECT_EQ(place.top, 1);
  EXPECT_EQ(DefaultFloatPlace(1024, 70).left, 904);
}

// Failure and Slow draw white text; every other class draws black text on its own background.
TEST(FloatLabelLook, ColoursByLatencyClass) {
  struct Case {
    LatencyColour colour;
    COLORREF text, background;
  };
  const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
  const Case cases[] = {
      {LatencyColour::Failure, white, black},
      {LatencyColour::Fast, black, RGB(0, 255, 0)},
      {LatencyColour::Medium, black, RGB(0, 255, 255)},
      {LatencyColour::Slowish, black, RGB(255, 255, 0)},
      {LatencyColour::Slow, white, RGB(255, 0, 0)},
  };
  for (const Case& c : cases) {
    FloatLabelLook look = LookOf(c.colour);
    EXPECT_EQ(look.text, c.text) << static_cast<int>(c.colour);
    EXPECT_EQ(look.background, c.background) << static_cast<int>(c.colour);
  }
}

class FloatWindowTest : public testing::Test {
 protected:
  // The remembered place and the window belong to the whole process, so they are reset at both
  // ends of each test and nothing leaks from one test into the next.
  void SetUp() override { SetRememberedFloatPlace({0, 0}); }
  void TearDown() override {
    CloseFloatWindow();
    SetRememberedFloatPlace({0, 0});
  }

  static RECT Rect() {
    RECT rect{};
    GetWindowRect(FloatWindowHandle(), &rect);
    return rect;
  }
  // Reads the label's current window text, which is the text last set on it.
  static std::string Label(int id) { return ControlText(GetDlgItem(FloatWindowHandle(), id)); }
  // The colour drawn in the middle of a label's right half (behind no text), once it is
  // `expected` or the wait is over: the screen follows the painting a little later.
  static COLORREF Pixel(int id, COLORREF expected) {
    HWND label = GetDlgItem(FloatWindowHandle(), id);
    // Invalidates, erases and paints at once so that the background is drawn before the screen is
    // sampled.
    RedrawWindow(label, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    RECT rect{};
    GetWindowRect(label, &rect);
    COLORREF colour = CLR_INVALID;
    PumpUntil([&] {
      HDC screen = GetDC(nullptr);
      // Samples 3 pixels inside the label's right edge at half height, where no text is drawn. It
      // reads the screen, so the window must not be covered.
      colour = GetPixel(screen, rect.right - 3, (rect.top + rect.bottom) / 2);
      ReleaseDC(nullptr, screen);
      return colour == expected;
    });
    // Returns the last sample even when the wait ran out, so a failing check shows the colour that
    // was actually drawn.
    return colour;
  }
};

TEST_F(FloatWindowTest, OpensTopMostWithoutCaptionAtTheDefaultPlace) {
  EXPECT_FALSE(FloatWindowExists());
  OpenFloatWindow();
  ASSERT_TRUE(FloatWindowExists());
  HWND window = FloatWindowHandle();
  RECT rect = Rect();
  // Same rule as DefaultFloatPlace: the screen width minus 120, one pixel below the top.
  EXPECT_EQ(rect.left, GetSystemMetrics(SM_CXSCREEN) - 120);
  EXPECT_EQ(rect.top, 1);
  EXPECT_EQ(rect.right - rect.left, 70);
  EXPECT_EQ(rect.bottom - rect.top, 40);
  LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
  // A captionless, borderless popup; WS_EX_TOOLWINDOW without WS_EX_APPWINDOW keeps it out of the
  // task bar.
  EXPECT_EQ(style & (WS_CAPTION | WS_BORDER | WS_THICKFRAME | WS_CHILD), 0);
  EXPECT_NE(style & WS_POPUP, 0);
  EXPECT_NE(exStyle & WS_EX_TOPMOST, 0);
  EXPECT_NE(exStyle & WS_EX_TOOLWINDOW, 0);  // no task bar entry
  EXPECT_EQ(exStyle & WS_EX_APPWINDOW, 0);
  EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
  EXPECT_TRUE(IsWindowVisible(window));
  // The creation texts that are shown before any probe result arrives.
  EXPECT_EQ(Label(kIdFloatLabelWg), "  IP:N/A");
  EXPECT_EQ(Label(kIdFloatLabelWw), "外网:N/A");
  // The default place becomes the remembered one: left as read back, top 1.
  EXPECT_EQ(RememberedFloatPlace().left, rect.left);
  EXPECT_EQ(RememberedFloatPlace().top, 1);
}

// Moving the window updates the remembered place at once. A reopen uses that place only when
// IsRememberedPlace holds, so (1,1), with a sum of 2, falls back to the default, while (2,1), with
// a sum of 3, is kept.
TEST_F(FloatWindowTest, AMovedWindowReopensWhereItWasUnlessAtTwoOrLess) {
  struct Case {
    FloatPlace movedTo;
    FloatPlace reopensAt;
  };
  const int defaultLeft = GetSystemMetrics(SM_CXSCREEN) - 120;
  const Case cases[] = {
      {{300, 200}, {300, 200}},
      {{0, 0}, {defaultLeft, 1}},
      {{1, 1}, {defaultLeft, 1}},
      {{2, 1}, {2, 1}},
  };
  for (const Case& c : cases) {
    OpenFloatWindow();
    SetWindowPos(FloatWindowHandle(), nullptr, c.movedTo.left, c.movedTo.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Checked before the close, so the move itself, not the close, stores the place.
    EXPECT_EQ(RememberedFloatPlace().left, c.movedTo.left);
    EXPECT_EQ(RememberedFloatPlace().top, c.movedTo.top);
    CloseFloatWindow();
    EXPECT_FALSE(FloatWindowExists());
    OpenFloatWindow();
    RECT rect = Rect();
    EXPECT_EQ(rect.left, c.reopensAt.left) << c.movedTo.left << "," << c.movedTo.top;
    EXPECT_EQ(rect.top, c.reopensAt.top) << c.movedTo.left << "," << c.movedTo.top;
    // Closed again so that the next case starts from a fresh window.
    CloseFloatWindow();
  }
}

TEST_F(FloatWindowTest, LabelsTakeTheTextAndColoursOfEachProbe) {
  OpenFloatWindow();
  ASSERT_TRUE(FloatWindowExists());
  // Before any update the label is painted in kFloatBackground.
  EXPECT_EQ(Pixel(kIdFloatLabelWg, kFloatBackground), kFloatBackground);
  struct Case {
    ProbeTarget target;
    const char* text;
    LatencyColour colour;
    COLORREF background;
  };
  const Case cases[] = {
      {ProbeTarget::Gateway, "  IP:23ms", LatencyColour::Fast, RGB(0, 255, 0)},
      {ProbeTarget::Outer, "外网:150ms", LatencyColour::Medium, RGB(0, 255, 255)},
      {ProbeTarget::Gateway, "  IP:300ms", LatencyColour::Slowish, RGB(255, 255, 0)},
      {ProbeTarget::Outer, "外网:700ms", LatencyColour::Slow, RGB(255, 0, 0)},
      {ProbeTarget::Gateway, "  IP:超时", LatencyColour::Failure, RGB(0, 0, 0)},
  };
  // Each case checks three things: the label text, the stored look and the colour actually painted
  // on screen.
  for (const Case& c : cases) {
    SetFloatLabel(c.target, c.text, c.colour);
    int id = c.target == ProbeTarget::Gateway ? kIdFloatLabelWg : kIdFloatLabelWw;
    EXPECT_EQ(Label(id), c.text);
    EXPECT_EQ(FloatLabelLookNow(c.target).background, c.background) << c.text;
    EXPECT_EQ(FloatLabelLookNow(c.target).text, LookOf(c.colour).text) << c.text;
    EXPECT_EQ(Pixel(id, c.background), c.background) << c.text;
  }
}

// An update that meets a closed window must neither recreate the window nor carry over into the
// next one.
TEST_F(FloatWindowTest, ALabelUpdateAfterTheCloseHasNoEffect) {
  OpenFloatWindow();
  CloseFloatWindow();
  SetFloatLabel(ProbeTarget::Gateway, "  IP:5ms", LatencyColour::Fast);
  EXPECT_FALSE(FloatWindowExists());
  OpenFloatWindow();  // a new window starts with the texts of its creation
  EXPECT_EQ(Label(kIdFloatLabelWg), "  IP:N/A");
}

}  // namespace
}  // namespace qv::app
