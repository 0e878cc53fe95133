// Every store rule of the main window, and what the next start loads from the file.
#include <cstring>
#include <optional>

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

// How text with control characters can reach an address box: a paste, a replaced selection
// (as a paste tool or an input method does), a text set on the box, an item chosen from the
// list. Each acts on the combo's edit child as the program's own user would.
enum class Entry { Paste, ReplaceSelection, SetText, ChooseItem };

bool PutOnClipboard(const std::wstring& text) {
  if (!WaitFor([] { return OpenClipboard(nullptr); })) return false;
  EmptyClipboard();
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  bool put = false;
  if (memory != nullptr) {
    std::memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    put = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    if (!put) GlobalFree(memory);
  }
  CloseClipboard();
  return put;
}

void Enter(const QuorvaneApp& app, int comboId, Entry entry, const std::string& text) {
  HWND combo = app.Control(comboId);
  HWND edit = ComboEdit(combo);
  const std::wstring wide = Widen(text);
  DWORD_PTR ignored = 0;
  switch (entry) {
    case Entry::Paste:
      ASSERT_TRUE(PutOnClipboard(wide));
      Ask(edit, EM_SETSEL, 0, -1);
      Ask(edit, WM_PASTE);
      break;
    case Entry::ReplaceSelection:
      Ask(edit, EM_SETSEL, 0, -1);
      SendMessageTimeoutW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(wide.c_str()),
                          SMTO_NORMAL, kAnswerLimitMs, &ignored);
      break;
    case Entry::SetText:
      SendMessageTimeoutW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()), SMTO_NORMAL,
                          kAnswerLimitMs, &ignored);
      break;
    case Entry::ChooseItem: {
      const int index = AddComboItem(combo, text);
      ASSERT_GE(index, 0);
      app.Choose(comboId, index);
      break;
    }
  }
}

// A line break in an address box would write a key of its own into ini.ini ("127.0.0.1",
// CR LF, "log=1" stores log=1, which the next start obeys). No text with a control character
// is stored: the file stays byte for byte what it was and the box keeps what it shows. A
// paste into the box keeps only the first line (the edit control's own rule), which is stored
// as any typed text is.
TEST(SettingsStore, AnAddressWithAControlCharacterIsNotStored) {
  struct Case {
    int box;
    Entry entry;
    std::string text;
    std::string shown;  // in the box afterwards
    bool stored;        // the box's text is then in the file
  };
  const Case cases[] = {
      {kIdComboGateway, Entry::Paste, "127.0.0.1\r\nlog=1", "127.0.0.1", true},
      {kIdComboGateway, Entry::Paste, "127.0.0.1\tlog=1", "127.0.0.1\tlog=1", false},
      {kIdComboGateway, Entry::ReplaceSelection, "127.0.0.4\r\nlog=1", "127.0.0.4\r\nlog=1", false},
      {kIdComboGateway, Entry::SetText, "127.0.0.5\r\nlog=1", "127.0.0.5\r\nlog=1", false},
      {kIdComboGateway, Entry::ChooseItem, "[测试网卡]127.0.0.6\r\nlog=1", "127.0.0.6\r\nlog=1",
       false},  // the gateway item's address part
      {kIdComboOuter, Entry::Paste, "127.0.0.1\x1b[2J", "127.0.0.1\x1b[2J", false},
      {kIdComboOuter, Entry::ReplaceSelection, "far.test\r\nlog=1", "far.test\r\nlog=1", false},
      {kIdComboOuter, Entry::SetText, "far.test\nlog=1", "far.test\nlog=1", false},
      {kIdComboOuter, Entry::ChooseItem, "far.test\rlog=1", "far.test\rlog=1", false},
  };
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  ASSERT_TRUE(dir.Write("ini.ini", IniText({{"gway_ip", "127.0.0.2"}, {"outer_ip", "127.0.0.3"}})));
  std::string lastGood[2];
  {
    QuorvaneApp app(dir);
    ASSERT_TRUE(app.main());
    int sentinel = 10;
    for (const Case& c : cases) {
      const bool gateway = c.box == kIdComboGateway;
      SCOPED_TRACE(std::string(gateway ? "gateway " : "outer ") + std::to_string(int(c.entry)) +
                   " " + c.text);
      const std::optional<std::string> before = dir.Read("ini.ini");
      ASSERT_TRUE(before.has_value());
      Enter(app, c.box, c.entry, c.text);
      EXPECT_EQ(app.Text(c.box), c.shown);
      // A good address typed into the other box afterwards is stored: once it is in the file,
      // the program has handled the entry before it.
      const int other = gateway ? kIdComboOuter : kIdComboGateway;
      const std::string key = gateway ? "gway_ip" : "outer_ip";
      const std::string otherKey = gateway ? "outer_ip" : "gway_ip";
      const std::string good = "127.0.0." + std::to_string(sentinel++);
      std::string expected = *before;
      const auto setLine = [&expected](const std::string& name, const std::string& value) {
        const size_t at = expected.find("\r\n" + name + "=") + 2;
        const size_t end = expected.find("\r\n", at);
        ASSERT_NE(at, std::string::npos + 2);
        expected.replace(at, end - at, name + "=" + value);
      };
      if (c.stored) setLine(key, c.shown);
      setLine(otherKey, good);
      app.Type(other, good);
      ASSERT_EQ(WaitForIni(dir, otherKey, good), good);
      EXPECT_EQ(dir.Read("ini.ini"), expected);
      lastGood[gateway ? 1 : 0] = good;
      if (c.stored) lastGood[gateway ? 0 : 1] = c.shown;
    }
  }
  QuorvaneApp again(dir);
  ASSERT_TRUE(again.main());
  EXPECT_EQ(again.Text(kIdComboGateway), lastGood[0]);
  EXPECT_EQ(again.Text(kIdComboOuter), lastGood[1]);
  EXPECT_FALSE(again.Checked(kIdCheckLog));
  EXPECT_EQ(IniValue(dir, "log"), "<missing>");
}
}  // namespace
}  // namespace qv::gui
