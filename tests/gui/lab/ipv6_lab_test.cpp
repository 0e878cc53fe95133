// A name that has only an IPv6 address (tgt6.lab in the lab's hosts file) under Wine, which
// has no ICMPv6 echo: the start cannot know before the lookup, so the first failed probe says
// once that IPv6 is not available here, and the session goes on without saying it again.
#include "gui_test.h"
#include "lab_app.h"
#include "lab_control.h"

namespace qv::gui {
namespace {

TEST(Ipv6Lab, ANameWithOnlyAnIpv6AddressSaysOnceThatIpv6IsNotAvailable) {
  ProgramDir dir;
  ASSERT_TRUE(dir.Write("ini.ini", IniText({{"gway_ip", lab::Env("QV_LAB_GATEWAY")},
                                            {"outer_ip", "tgt6.lab"}})));
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  app.Click(kIdBtnStart);
  HWND box = app.WaitForMessageBox(20000);
  ASSERT_TRUE(box) << app.Describe();
  EXPECT_EQ(TextOf(GetDlgItem(box, 0xFFFF)), "此系统上IPv6不可用，无法测试IPv6地址。");
  EXPECT_TRUE(app.Answer(box, IDOK));
  // Two more outer probes have been shown: a second notice, posted before them, would be up.
  const size_t shown = app.LogLines(kOuter).size();
  ASSERT_TRUE(WaitFor([&] { return app.LogLines(kOuter).size() >= shown + 2; }, 20000));
  EXPECT_EQ(app.WaitForMessageBox(0), nullptr);
  // The gateway, over IPv4, answered all along.
  const auto gatewayLines = app.LogLines(kGateway);
  ASSERT_GE(gatewayLines.size(), 2u);
  EXPECT_NE(gatewayLines.back().find("ms"), std::string::npos) << gatewayLines.back();
  ExpectClosed(app);
}

}  // namespace
}  // namespace qv::gui
