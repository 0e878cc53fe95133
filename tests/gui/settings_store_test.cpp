// Every store rule of the main window, and what the next start loads from the file.
#include "gui_test.h"

namespace qv::gui {
namespace {

TEST(SettingsStore, PacketSizesAreClampedAndStoredBack) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  ASSERT_TRUE(dir.Write("ini.ini", IniText({{"gway_size", "5000"}, {"outer_size", "10"}})));
  for (int run = 0; run < 2; ++run) {  // the stored values load unchanged the next time
    SCOPED_TRACE(run);
    QuorvaneApp app(dir);
    ASSERT_TRUE(app.main());
    EXPECT_EQ(app.Text(kIdEditGatewaySize), "1024");
    EXPECT_EQ(app.Text(kIdEditOuterSize), "32");
    EXPECT_EQ(IniValue(dir, "gway_size"), "1024");
    EXPECT_EQ(IniValue(dir, "outer_size"), "32");
    EXPECT_EQ(app.Close(), 0u);
  }
}

// A typed size is stored as it stands; it is clamped only where it is used.
TEST(SettingsStore, TypedPacketSizeIsStoredAsTyped) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  {
    QuorvaneApp app(dir);
    ASSERT_TRUE(app.main());
    app.Type(kIdEditGatewaySize, "2000");
    EXPECT_EQ(WaitForIni(dir, "gway_size", "2000"), "2000");
    app.Type(kIdEditOuterSize, "12a");  // the integer entry refuses the letter
    EXPECT_EQ(app.Text(kIdEditOuterSize), "12");
    EXPECT_EQ(WaitForIni(dir, "outer_size", "12"), "12");
  }
  QuorvaneApp again(dir);
  ASSERT_TRUE(again.main());
  EXPECT_EQ(again.Text(kIdEditGatewaySize), "1024");
  EXPECT_EQ(again.Text(kIdEditOuterSize), "32");
}

// The threshold box: the integer entry normalises the text when the box loses the focus,
// then a value of 0 or less becomes 500; the result is stored and loaded the next time.
TEST(SettingsStore, ThresholdRulesOnLeavingTheBox) {
  struct Case {
    const char* typed;
    const char* shown;
  };
  // Neighbours differ, so that every case has to change the box and the file.
  const Case cases[] = {{"", "500"},   {"0750", "750"},  {"0", "500"}, {"99", "99"},
                        {"-7", "500"}, {"12ab3", "123"}, {"-0", "500"}};
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  {
    QuorvaneApp app(dir);
    ASSERT_TRUE(app.main());
    for (int target : {kGateway, kOuter}) {
      const int box = PanelId(target, kOffEditThreshold);
      const std::string key = target == kGateway ? "gway_pi_time" : "outer_pi_time";
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(key) + " typed \"" + c.typed + "\"");
        app.Type(box, c.typed);
        ASSERT_TRUE(app.LeaveFocus(box));
        EXPECT_EQ(WaitForText(app, box, c.shown), c.shown);
        EXPECT_EQ(WaitForIni(dir, key, c.shown), c.shown);
      }
    }
    app.Type(kIdEditWg500, "0750");
    ASSERT_TRUE(app.LeaveFocus(kIdEditWg500));
    EXPECT_EQ(WaitForIni(dir, "gway_pi_time", "750"), "750");
    app.Type(kIdEditWw500, "99");
    ASSERT_TRUE(app.LeaveFocus(kIdEditWw500));
    EXPECT_EQ(WaitForIni(dir, "outer_pi_time", "99"), "99");
  }
  QuorvaneApp again(dir);
  ASSERT_TRUE(again.main());
  EXPECT_EQ(again.Text(kIdEditWg500), "750");
  EXPECT_EQ(again.Text(kIdEditWw500), "99");
}

// A stored threshold loads as it stands; only leaving the box applies the rule.
TEST(SettingsStore, StoredThresholdLoadsUnchecked) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  ASSERT_TRUE(dir.Write("ini.ini", IniText({{"gway_pi_time", "0"}, {"outer_pi_time", "1200"}})));
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  EXPECT_EQ(app.Text(kIdEditWg500), "0");
  EXPECT_EQ(app.Text(kIdEditWw500), "1200");
  ASSERT_TRUE(app.LeaveFocus(kIdEditWg500));
  EXPECT_EQ(WaitForText(app, kIdEditWg500, "500"), "500");
  EXPECT_EQ(WaitForIni(dir, "gway_pi_time", "500"), "500");
}

// Choosing an adapter item keeps the address behind the first "]"; typed text is stored as
// typed, brackets or not.
TEST(SettingsStore, GatewayItemKeepsTheAddressOnly) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  {
    QuorvaneApp app(dir);
    ASSERT_TRUE(app.main());
    HWND gateway = app.Control(kIdComboGateway);
    // An item of the form the adapter scan makes, added here so that the test does not
    // depend on the machine's adapters (and never uses their gateway).
    const std::string item = "[测试网卡 Loopback]127.0.0.1";
    const int index = AddComboItem(gateway, item);
    ASSERT_GE(index, 0);
    EXPECT_EQ(ComboItem(gateway, index), item);
    app.Choose(kIdComboGateway, index);
    EXPECT_EQ(WaitForText(app, kIdComboGateway, "127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(WaitForIni(dir, "gway_ip", "127.0.0.1"), "127.0.0.1");

    for (const char* typed : {"[网卡 127.0.0.2", "网卡]127.0.0.3", "[a]127.0.0.4"}) {
      SCOPED_TRACE(typed);
      app.Type(kIdComboGateway, typed);
      EXPECT_EQ(WaitForIni(dir, "gway_ip", typed), typed);
      EXPECT_EQ(app.Text(kIdComboGateway), typed);
    }
  }
  QuorvaneApp again(dir);
  ASSERT_TRUE(again.main());
  EXPECT_EQ(again.Text(kIdComboGateway), "[a]127.0.0.4");
}

TEST(SettingsStore, OuterAddressZeroSelectsTheFirstItem) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  ASSERT_TRUE(dir.Write("ini.ini", IniText({{"outer_ip", "0"}})));
  {
    QuorvaneApp app(dir);
    ASSERT_TRUE(app.main());
    HWND outer = app.Control(kIdComboOuter);
    EXPECT_EQ(ComboSelection(outer), 0);
    EXPECT_EQ(app.Text(kIdComboOuter), ComboItem(outer, 0));
    EXPECT_EQ(IniValue(dir, "outer_ip"), "0");  // the load stores no combo key
    app.Choose(kIdComboOuter, 1);
    EXPECT_EQ(WaitForIni(dir, "outer_ip", ComboItem(outer, 1)), ComboItem(outer, 1));
    app.Type(kIdComboOuter, "外网.example");
    EXPECT_EQ(WaitForIni(dir, "outer_ip", "外网.example"), "外网.example");
  }
  QuorvaneApp again(dir);
  ASSERT_TRUE(again.main());
  EXPECT_EQ(again.Text(kIdComboOuter), "外网.example");
}

TEST(SettingsStore, IgnoreCountsAreChosenStoredAndLoaded) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  // Out of range on loading: above 3 selects the last item, a negative one none.
  ASSERT_TRUE(dir.Write("ini.ini", IniText({{"gway_pi_num", "7"},
                                            {"gway_ou_num", "-1"},
                                            {"outer_pi_num", "2"},
                                            {"outer_ou_num", "x"}})));
  {
    QuorvaneApp app(dir);
    ASSERT_TRUE(app.main());
    EXPECT_EQ(ComboSelection(app.Control(kIdComboWgPing)), 3);
    EXPECT_EQ(ComboSelection(app.Control(kIdComboWgTimeout)), -1);
    EXPECT_EQ(ComboSelection(app.Control(kIdComboWwPing)), 2);
    EXPECT_EQ(ComboSelection(app.Control(kIdComboWwTimeout)), 0);
    const std::pair<int, const char*> combos[] = {{kIdComboWgPing, "gway_pi_num"},
                                                  {kIdComboWgTimeout, "gway_ou_num"},
                                                  {kIdComboWwPing, "outer_pi_num"},
                                                  {kIdComboWwTimeout, "outer_ou_num"}};
    int index = 0;
    for (const auto& [id, key] : combos) {
      SCOPED_TRACE(key);
      app.Choose(id, index);
      EXPECT_EQ(WaitForIni(dir, key, std::to_string(index)), std::to_string(index));
      ++index;
    }
  }
  QuorvaneApp again(dir);
  ASSERT_TRUE(again.main());
  EXPECT_EQ(ComboSelection(again.Control(kIdComboWgPing)), 0);
  EXPECT_EQ(ComboSelection(again.Control(kIdComboWgTimeout)), 1);
  EXPECT_EQ(ComboSelection(again.Control(kIdComboWwPing)), 2);
  EXPECT_EQ(ComboSelection(again.Control(kIdComboWwTimeout)), 3);
}

TEST(SettingsStore, LogSwitchIsStoredAndLoaded) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  {
    QuorvaneApp app(dir);
    ASSERT_TRUE(app.main());
    EXPECT_EQ(IniValue(dir, "log"), "<missing>");  // the load writes no key for it
    app.Click(kIdCheckLog);
    EXPECT_TRUE(app.Checked(kIdCheckLog));
    EXPECT_EQ(WaitForIni(dir, "log", "1"), "1");
  }
  {
    QuorvaneApp app(dir);
    ASSERT_TRUE(app.main());
    EXPECT_TRUE(app.Checked(kIdCheckLog));
    app.Click(kIdCheckLog);
    EXPECT_EQ(WaitForIni(dir, "log", "0"), "0");
  }
  QuorvaneApp again(dir);
  ASSERT_TRUE(again.main());
  EXPECT_FALSE(again.Checked(kIdCheckLog));
}

}  // namespace
}  // namespace qv::gui
