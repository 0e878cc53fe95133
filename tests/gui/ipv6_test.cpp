// IPv6 addresses in the Windows program. Wine has no ICMPv6 echo (Icmp6SendEcho2 is a stub
// there), so an IPv6 target is refused at the start with one message that says so, and the
// session never starts: no probe, no loss counted, no log directory. An address with a zone
// that names no interface, or of the family that ini.ini's ip_version rules out, is refused
// the same way. The only packets are to loopback (::1 asks the service what it can do).
#include "gui_test.h"
#include "harness/screen_check.h"
#include "harness/tray.h"

namespace qv::gui {
namespace {

struct Refusal {
  std::vector<std::pair<std::string, std::string>> keys;
  std::string message;
};

TEST(Ipv6, WhatCannotBeProbedIsRefusedOnceAndNeverCountedAsLoss) {
  const Refusal table[] = {
      {{{"gway_ip", "::1"}, {"outer_ip", "::1"}}, "此系统上IPv6不可用，无法测试IPv6地址。"},
      {{{"gway_ip", "127.0.0.1"}, {"outer_ip", "fd77:3::2"}},
       "此系统上IPv6不可用，无法测试IPv6地址。"},
      {{{"gway_ip", "fe80::1%99"}, {"outer_ip", "127.0.0.1"}},
       "地址“fe80::1%99”中“%”后的网卡不存在，无法测试。"},
      {{{"gway_ip", "::1"}, {"outer_ip", "127.0.0.1"}, {"ip_version", "4"}},
       "地址“::1”与所选的IP版本（-4、-6 或 ip_version）不符，无法测试。"},
  };
  for (const Refusal& c : table) {
    SCOPED_TRACE(c.message);
    ProgramDir dir;
    ASSERT_TRUE(dir.ready());
    auto keys = c.keys;
    keys.emplace_back("log", "1");
    ASSERT_TRUE(dir.Write("ini.ini", IniText(keys)));
    QuorvaneApp app(dir);
    ASSERT_TRUE(app.main());
    const size_t traysBefore = TrayIcons().size();
    for (int attempt = 0; attempt < 2; ++attempt) {  // each start says it once
      app.ClickLater(kIdBtnStart);
      HWND box = app.WaitForMessageBox();
      ASSERT_TRUE(box) << app.Describe();
      EXPECT_EQ(TextOf(box), "温馨提示：");
      EXPECT_EQ(TextOf(GetDlgItem(box, 0xFFFF)), c.message);
      if (attempt == 0 && &c == &table[0]) {
        RECT rect;
        GetWindowRect(box, &rect);
        SaveScreenShot(CaptureScreen(rect), ScreenShotPath("ipv6-not-available"));
      }
      EXPECT_TRUE(app.Answer(box, IDOK));
      // Read through the window's own thread, which returns from the start command first.
      for (int target : {0, 1}) EXPECT_TRUE(app.LogLines(target).empty()) << target;
      for (int target : {0, 1}) {
        for (int bucket = 0; bucket < 8; ++bucket) {
          EXPECT_EQ(app.Text(PanelId(target, kOffCount0 + bucket)), "0") << target << bucket;
        }
      }
      EXPECT_TRUE(app.Enabled(kIdBtnStart));
      EXPECT_FALSE(app.Enabled(kIdBtnStop));
      EXPECT_EQ(TrayIcons().size(), traysBefore);
      EXPECT_FALSE(dir.Exists("log"));
    }
    EXPECT_EQ(app.Close(), 0u);
  }
}

}  // namespace
}  // namespace qv::gui
