// Closing the program while both of its probe workers wait for replies that will never come
// (the gateway target is the lab's blackhole address, the outer one the responder, which drops
// every request): the program ends, with and without the floating window open. Its stop
// abandons the two pending probes and the program waits for their time-outs before it ends.
#include "gui_test.h"
#include "harness/tool_windows.h"
#include "lab_app.h"
#include "lab_control.h"

namespace qv::gui {
namespace {

TEST(CloseLab, ClosingWhileBothProbesWaitEndsTheProgram) {
  ASSERT_TRUE(lab::Responder("drop"));
  for (const bool floatWindow : {true, false}) {
    SCOPED_TRACE(floatWindow ? "floating window open" : "no floating window");
    ProgramDir dir;
    ASSERT_TRUE(dir.Write("ini.ini", IniText({{"gway_ip", lab::Env("QV_LAB_BLACKHOLE")},
                                              {"outer_ip", lab::Env("QV_LAB_RSP_ADDR")}})));
    QuorvaneApp app(dir);
    ASSERT_TRUE(app.main());
    const int before = lab::ResponderRequests();
    app.Click(kIdBtnStart);
    ASSERT_TRUE(WaitFor([&] { return app.Enabled(kIdBtnStop); })) << app.Describe();
    if (floatWindow) {
      app.Click(kIdBtnWindow);
      ASSERT_TRUE(WaitForFloatWindow(app));
    }
    // The outer probe is out; the gateway's went out with it, and neither will be answered.
    ASSERT_TRUE(WaitFor([&] { return lab::ResponderRequests() > before; }));
    ExpectClosed(app);
    EXPECT_FALSE(app.running());
  }
}

}  // namespace
}  // namespace qv::gui
