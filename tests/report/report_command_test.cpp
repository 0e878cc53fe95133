// `quorvane report` as a user runs it: where the file goes, what it prints, its exit codes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "report/report_files.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

// Terminal output and file names are UTF-8; plain literals here are GBK.
std::string Utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
};

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Outcome RunReport(const test::TempDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), {QV_BINARY, "report"});
  test::ChildProcess child(args, dir.path() + "/stdout", dir.path() + "/stderr");
  Outcome o;
  o.code = child.wait(std::chrono::seconds(60));
  o.out = Slurp(dir.fsPath() / "stdout");
  o.err = Slurp(dir.fsPath() / "stderr");
  return o;
}

TEST(ReportCommand, WritesBesideTheLogDirectoryAndSaysWhere) {
  test::TempDir dir;
  const std::string session = dir.path() + "/20200913000000";
  test::WriteFlowFile(session, "IP", test::FlowText(test::Steady(1'600'000'000, 10, 2)));
  test::WriteFlowFile(session, "外网", test::FlowText(test::Steady(1'600'000'000, 10, 30)));
  Outcome o = RunReport(dir, {session});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, dir.path() + Utf8(u8"/20200913000000-报告.html\n"));
  EXPECT_TRUE(std::filesystem::exists(dir.fsPath() / u8"20200913000000-报告.html"));
  o = RunReport(dir, {session + "/", "-o", dir.path() + "/r.html"});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, dir.path() + "/r.html\n");
  o = RunReport(dir, {session, "--output=" + dir.path() + "/r.html"});
  EXPECT_EQ(o.out, dir.path() + "/r(2).html\n");
}

TEST(ReportCommand, ExitCodes) {
  test::TempDir dir;
  Outcome o = RunReport(dir, {dir.path()});
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.err.find(Utf8(u8"不是测试会话的日志目录")), std::string::npos) << o.err;
  EXPECT_EQ(o.out, "");
  o = RunReport(dir, {});
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.err.find("which log directory?"), std::string::npos) << o.err;
  for (const char* threshold : {"0", "2147483648", "-1", "5x"}) {
    o = RunReport(dir, {"--threshold", threshold, dir.path()});
    EXPECT_EQ(o.code, 2);
    EXPECT_EQ(o.err,
              "quorvane report: option '--threshold' needs a whole number of milliseconds, 1 or "
              "more\nTry 'quorvane report --help' for more information.\n");
  }
  const std::string session = dir.path() + "/s";
  test::WriteFlowFile(session, "IP", test::FlowText(test::Steady(1'600'000'000, 3, 2)));
  o = RunReport(dir, {session, "-o", dir.path() + "/missing/r.html"});
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.err.find(Utf8(u8"无法创建报告文件")), std::string::npos) << o.err;
  o = RunReport(dir, {"--help"});
  EXPECT_EQ(o.code, 0);
  EXPECT_NE(o.out.find(Utf8(u8"LOGDIR-报告.html")), std::string::npos) << o.out;
}

// The session ran with the outer host's threshold at 300 ms: its 400 ms replies were high
// ping. The report reads that from the ini.ini beside the log folder; --threshold overrides.
TEST(ReportCommand, UsesTheSessionsThresholdsFromBesideTheLogFolder) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.fsPath() / "log");
  const std::string session = dir.path() + "/log/20200913000000";
  auto outer = test::Steady(1'600'000'000, 60, 30);
  for (int s = 20; s < 30; ++s) outer[s].latencyMs = 400;
  test::WriteFlowFile(session, "IP", test::FlowText(test::Steady(1'600'000'000, 60, 2)));
  test::WriteFlowFile(session, "外网", test::FlowText(outer));
  const auto spells = [](const std::string& page) {
    const std::string cell = Utf8(u8"<td class=\"l\">高ping</td>");
    size_t n = 0;
    for (size_t at = page.find(cell); at != std::string::npos; at = page.find(cell, at + 1)) ++n;
    return n;
  };
  struct Case {
    const char* ini;  // nullptr: no settings file
    std::vector<std::string> args;
    size_t spells;
    std::string thresholdLine;
  } cases[] = {
      {nullptr, {}, 0, Utf8(u8"高ping阈值：IP 500ms，外网 500ms（默认）")},
      {"[pingtest]\r\ngway_pi_time=200\r\nouter_pi_time=300\r\n",
       {},
       1,
       Utf8(u8"高ping阈值：IP 200ms，外网 300ms（来自 ") + dir.path() + Utf8(u8"/ini.ini）")},
      {"[pingtest]\r\nouter_pi_time=300\r\n",
       {"--threshold", "450"},
       0,
       Utf8(u8"高ping阈值：IP 450ms，外网 450ms（来自 --threshold）")},
      // The range of a session's --threshold, which is any value a stored one can have.
      {nullptr,
       {"--threshold", "2147483647"},
       0,
       Utf8(u8"高ping阈值：IP 2147483647ms，外网 2147483647ms（来自 --threshold）")},
      {nullptr,
       {"--threshold=350"},
       1,
       Utf8(u8"高ping阈值：IP 350ms，外网 350ms（来自 --threshold）")},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    std::filesystem::remove(dir.fsPath() / "ini.ini");
    if (c.ini != nullptr) std::ofstream(dir.fsPath() / "ini.ini", std::ios::binary) << c.ini;
    const std::string output = dir.path() + "/r" + std::to_string(n++) + ".html";
    std::vector<std::string> args = {session, "-o", output};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome o = RunReport(dir, args);
    ASSERT_EQ(o.code, 0) << o.err;
    const std::string page = Slurp(output);
    EXPECT_EQ(spells(page), c.spells);
    EXPECT_NE(page.find("<p class=\"meta\" id=\"threshold\">" + c.thresholdLine + "</p>"),
              std::string::npos)
        << page.substr(0, 2000);
  }
}

}  // namespace
}  // namespace qv
