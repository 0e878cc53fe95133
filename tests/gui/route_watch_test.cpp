// The route watch beside a logged loopback session (both addresses 127.0.0.1, so its
// TTL-limited probes never leave the machine): on by default it writes 外网\4.路由记录.txt in
// whole GBK lines with CR LF; "route_watch=0" in ini.ini turns it off, and the program never
// writes the key. The session's four files are the same either way.
#include "gui_test.h"

namespace qv::gui {
namespace {

constexpr int kSessionLimitMs = 60000;
const std::string kRouteFile = "4.路由记录.txt";
const std::string kTitle =
    "路由记录（每条路由的各跳，每分钟各跳的丢包和延迟，外网中断在哪一跳开始）";

struct Case {
  const char* name;
  std::vector<std::pair<std::string, std::string>> extraKeys;
  bool watched;
  const char* keyAfter;  // route_watch in ini.ini after the run
};

// Every line ends in CR LF and nothing else breaks a line: the file holds whole lines only.
bool WholeLines(const std::string& text) {
  if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
  }
  return true;
}

// Valid GBK: a lead byte 0x81..0xFE followed by a trail byte 0x40..0xFE other than 0x7F.
bool GbkText(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) continue;
    if (b == 0x80 || b == 0xFF || i + 1 == text.size()) return false;
    const auto t = static_cast<unsigned char>(text[++i]);
    if (t < 0x40 || t == 0x7F || t == 0xFF) return false;
  }
  return true;
}

TEST(RouteWatch, ALoggedSessionWritesTheRouteFileUnlessTheSettingsTurnItOff) {
  const Case cases[] = {
      {"default", {}, true, "<missing>"},
      {"route_watch=1", {{"route_watch", "1"}}, true, "1"},
      {"route_watch=0", {{"route_watch", "0"}}, false, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramDir dir;
    ASSERT_TRUE(dir.ready());
    std::vector<std::pair<std::string, std::string>> keys = {
        {"gway_ip", "127.0.0.1"}, {"outer_ip", "127.0.0.1"}, {"log", "1"}};
    keys.insert(keys.end(), c.extraKeys.begin(), c.extraKeys.end());
    ASSERT_TRUE(dir.Write("ini.ini", IniText(keys)));
    QuorvaneApp app(dir);
    ASSERT_TRUE(app.main());
    app.Click(kIdBtnStart);
    ASSERT_TRUE(WaitFor([&] { return app.Enabled(kIdBtnStop); })) << app.Describe();
    std::vector<std::string> sessions;
    ASSERT_TRUE(WaitFor([&] { return (sessions = dir.List("log")).size() == 1; }));
    const std::string outer = "log\\" + sessions[0] + "\\外网\\";
    if (c.watched) {
      // The route is traced at the start: loopback is its one hop, the destination itself.
      EXPECT_TRUE(WaitFor(
          [&] {
            return dir.Read(outer + kRouteFile).value_or("").find("第1跳 127.0.0.1(目的地)") !=
                   std::string::npos;
          },
          kSessionLimitMs))
          << dir.Read(outer + kRouteFile).value_or("<no file>");
    } else {
      ASSERT_TRUE(WaitFor([&] { return app.LogLines(kOuter).size() >= 4; }, kSessionLimitMs));
    }
    // Posted, as a user's click is: a sent one would be carried out inside whatever cross-
    // thread call the window is making right then (the notification icon's, at each probe).
    app.ClickLater(kIdBtnStop);
    ASSERT_TRUE(WaitFor([&] { return app.Enabled(kIdBtnStart); }, kCloseLimitMs));

    std::vector<std::string> files = {"0.测试结果.txt", "1.流水记录.txt"};
    if (c.watched) files.push_back(kRouteFile);
    EXPECT_EQ(dir.List(outer), files);
    EXPECT_EQ(dir.List("log\\" + sessions[0] + "\\IP"), (std::vector<std::string>{
                                                            "0.测试结果.txt", "1.流水记录.txt"}));
    // The flow files are the log boxes' lines, start and stop line included: the watch adds
    // nothing to them.
    for (int target : {kGateway, kOuter}) {
      std::string joined;
      for (const std::string& line : app.LogLines(target)) joined += line + "\r\n";
      const std::string folder = target == kGateway ? "\\IP\\" : "\\外网\\";
      EXPECT_EQ(dir.Read("log\\" + sessions[0] + folder + "1.流水记录.txt").value_or(""), joined)
          << "target " << target;
    }
    if (c.watched) {
      const std::string text = dir.Read(outer + kRouteFile).value_or("");
      EXPECT_EQ(text.substr(0, kTitle.size() + 2), kTitle + "\r\n");
      EXPECT_TRUE(WholeLines(text)) << text;
      EXPECT_TRUE(GbkText(text));
      EXPECT_NE(text.find("    路由1："), std::string::npos) << text;
    }
    EXPECT_EQ(IniValue(dir, "route_watch"), c.keyAfter);
    EXPECT_EQ(app.Close(), 0u);
    EXPECT_EQ(IniValue(dir, "route_watch"), c.keyAfter) << "written at the close";
  }
}

}  // namespace
}  // namespace qv::gui
