// The route watch's file read back for the report: placements, the hop x time strip, and a
// session without the file.
#include "report/route_log_reader.h"

#include <gtest/gtest.h>

#include "platform/text_encoding.h"
#include "report/report_files.h"
#include "report/write_report.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

// Both flow files begin at this second, so each of their 180 one-second samples falls in the three
// minutes the route lines below are stamped in.
constexpr int64_t kStart = 1'600'000'000;  // 2020-09-13 12:26:40 read as UTC

// Writes a session whose gateway answers in 2 ms and outer host in 9 ms throughout, and adds the
// route watch's file only when asked, so the route data is the only thing that differs.
std::string WriteSession(const test::TempDir& dir, bool withRouteFile) {
  const std::string session = dir.Join("20200913122640");
  test::WriteFlowFile(session, "IP", test::FlowText(test::Steady(kStart, 180, 2)));
  test::WriteFlowFile(session, "外网", test::FlowText(test::Steady(kStart, 180, 9)));
  if (withRouteFile) {
    const std::string text =
        "路由记录（每条路由的各跳，每分钟各跳的丢包和延迟，外网中断在哪一跳开始）\r\n"
        "2020-09-13 12:26:41    路由1：\r\n"
        "    第1跳 198.18.0.1\r\n"
        "    第2跳 198.18.4.2(目的地)\r\n"
        "2020-09-13 12:27:40    路由1 第1跳 198.18.0.1 发送:12 丢失:0 丢包率:0.0% 平均:1ms "
        "最后:1ms\r\n"
        "2020-09-13 12:27:40    路由1 第2跳 198.18.4.2(目的地) 发送:12 丢失:6 丢包率:50.0% "
        "平均:3ms 最后:超时\r\n"
        "2020-09-13 12:28:10    外网中断 开始:2020-09-13 12:27:30 约:24秒 丢失:4次 "
        "路由1：只有目的地 "
        "198.18.4.2 不回应，各跳正常：只在目的地（对方站点）\r\n"
        "    第1跳 中断时 发送:5 丢失:0  平时 发送:20 丢失:0\r\n"
        "2020-09-13 12:28:40    路由1 第1跳 198.18.0.1 发送:12 丢失:0 丢包率:0.0% 平均:1ms "
        "最后:1ms\r\n"
        "2020-09-13 12:28:40    路由1 第2跳 198.18.4.2(目的地) 发送:12 丢失:0 丢包率:0.0% 平均:3ms "
        "最后:3ms\r\n"
        "2020-09-13 12:29:40    路由1 第2跳 198.18.4.2(目的地) 发送:12 丢";  // torn: left out
    // The last line has no CR LF, so the reader must drop it rather than count its 12:29 minute.
    WriteWholeFile(RouteLogPath(session), text);
  }
  return session;
}

TEST(RouteLogReader, PlacementsAndStrip) {
  test::TempDir dir;
  // The single placement comes from the 外网中断 line: its start from 开始:, its seconds from 约:24秒, and
  // its text from the words after the loss count. The indented hop line under it adds neither a
  // placement nor a row.
  const RouteLogData data = ReadRouteLog(WriteSession(dir, true));
  ASSERT_TRUE(data.present);
  ASSERT_EQ(data.placements.size(), 1u);
  EXPECT_EQ(data.placements[0].start, "2020-09-13 12:27:30");
  EXPECT_EQ(data.placements[0].seconds, 24);
  EXPECT_EQ(data.placements[0].text,
            "路由1：只有目的地 198.18.4.2 不回应，各跳正常：只在目的地（对方站点）");
  const RouteStrip& strip = data.strip;
  // Rows are keyed by route, hop and address, in the order first seen.
  ASSERT_EQ(strip.rows,
            (std::vector<std::string>{"路由1 第1跳 198.18.0.1", "路由1 第2跳 198.18.4.2(目的地)"}));
  // Columns are minutes: the 12:27:40 and 12:28:40 lines give two columns, and the torn 12:29:40
  // line gives none.
  ASSERT_EQ(strip.columns, (std::vector<std::string>{"2020-09-13 12:27", "2020-09-13 12:28"}));
  // Cells are indexed [row][column], so this is hop 2 in minute 12:27, taken from its 发送:12 丢失:6
  // line.
  EXPECT_EQ(strip.cells[1][0].lost, 6u);
  EXPECT_EQ(strip.cells[1][0].sent, 12u);
  EXPECT_EQ(strip.cells[1][1].lost, 0u);
}

TEST(RouteLogReader, TheReportShowsItOnlyWhenPresent) {
  for (const bool withFile : {true, false}) {
    test::TempDir dir;
    // An empty output path lets the report take its default name beside the session.
    const ReportResult r = WriteSessionReport(WriteSession(dir, withFile), "", {}, {});
    ASSERT_EQ(r.status, ReportStatus::Written) << r.message;
    const std::string html = ReadWholeFile(r.path);
    // The page is UTF-8, so the GBK literals are converted before searching.
    EXPECT_EQ(html.find(GbkToUtf8("哪一跳（路由监视）")) != std::string::npos, withFile);
    EXPECT_EQ(html.find("id=\"strip\"") != std::string::npos, withFile);
    EXPECT_EQ(html.find(GbkToUtf8("只有目的地 198.18.4.2 不回应")) != std::string::npos, withFile);
  }
}

// The strip's own style rules select only the strip and its legend: a rule on a class the page
// already uses (".legend span" once shrank the time line's legend to 12 px, a glyph a line).
TEST(RouteLogReader, TheStripsStyleRestylesNothingElseOnThePage) {
  test::TempDir dir;
  const ReportResult r = WriteSessionReport(WriteSession(dir, true), "", {}, {});
  ASSERT_EQ(r.status, ReportStatus::Written) << r.message;
  const std::string html = ReadWholeFile(r.path);
  const size_t strip = html.find("id=\"strip\"");
  ASSERT_NE(strip, std::string::npos);
  // The strip's own sheet is the last <style> opened before the strip.
  const size_t open = html.rfind("<style>", strip);
  const size_t close = html.find("</style>", open);
  ASSERT_TRUE(open != std::string::npos && close != std::string::npos && close < strip);
  ASSERT_NE(html.find("<style>"), open) << "the strip's style is the page's second style sheet";
  // The offset 7 skips the "<style>" tag itself.
  const std::string rules = html.substr(open + 7, close - open - 7);
  size_t at = 0;
  while (at < rules.size()) {
    const size_t brace = rules.find('{', at);
    ASSERT_NE(brace, std::string::npos) << rules.substr(at);
    const std::string selector = rules.substr(at, brace - at);
    // A strip class is any three-character selector beginning ".s", such as ".s1".
    const bool ownClass = selector.size() == 3 && selector[0] == '.' && selector[1] == 's';
    // Selectors are cut from brace to brace, so rules must follow one another with no whitespace
    // between them, or the prefix test fails.
    EXPECT_TRUE(selector.rfind("#strip", 0) == 0 || ownClass) << selector;
    if (ownClass) {
      // The first use of the class anywhere must also be its first use at or after the sheet, so
      // no earlier element carries it.
      EXPECT_EQ(html.find("class=\"" + selector.substr(1) + "\""),
                html.find("class=\"" + selector.substr(1) + "\"", open))
          << selector << " is used before the strip";
    }
    at = rules.find('}', brace) + 1;
  }
}

TEST(RouteLogReader, ALongSessionKeepsTheStripBounded) {
  test::TempDir dir;
  // No route file is written here, so the only route data is the 600 lines built below.
  const std::string session = WriteSession(dir, false);
  std::string text;
  for (int minute = 0; minute < 600; ++minute) {
    // Each line is 60 seconds after the last, putting each in its own minute, so 600 minutes must
    // be folded into at most kMaxColumns columns.
    const std::string stamp = StampText(kStart + 60 * minute);
    text += stamp + "    路由1 第1跳 198.18.0.1 发送:12 丢失:1 丢包率:8.3% 平均:1ms 最后:1ms\r\n";
  }
  WriteWholeFile(RouteLogPath(session), text);
  const RouteLogData data = ReadRouteLog(session);
  ASSERT_EQ(data.strip.rows.size(), 1u);
  EXPECT_EQ(data.strip.columns.size(), RouteStrip::kMaxColumns);
  uint32_t sent = 0;
  for (const StripCell& cell : data.strip.cells[0]) sent += cell.sent;
  // The total of 600 × 12 = 7200 shows minutes are merged into columns, not dropped.
  EXPECT_EQ(sent, 600u * 12u);
}

}  // namespace
}  // namespace qv
