/*
 * Tests LogLines, a store that splits appended text into lines at each CRLF, even one split across
 * two appends, while Text returns everything appended unchanged. A lone CR or LF stays inside its
 * line, an out-of-range Line gives an empty string, and Clear resets the store so that later
 * appends start afresh.
 */
#include "app/win/log_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::app {
namespace {

// Reads the store back one line at a time, through LineCount and Line.
std::vector<std::string> AllLines(const LogLines& lines) {
  std::vector<std::string> out;
  for (size_t i = 0; i < lines.LineCount(); ++i) out.emplace_back(lines.Line(i));
  return out;
}

TEST(LogLinesTest, SessionTextBecomesOneLinePerBreak) {
  LogLines lines;
  lines.Append("开始进行测试...");
  lines.Append("\r\n2024-01-02 03:04:05    响应时间：23ms");
  lines.Append("\r\n停止网络测试。");
  EXPECT_EQ(AllLines(lines),
            (std::vector<std::string>{"开始进行测试...", "2024-01-02 03:04:05    响应时间：23ms",
                                      "停止网络测试。"}));
  EXPECT_EQ(lines.Text(),
            "开始进行测试...\r\n2024-01-02 03:04:05    响应时间：23ms\r\n停止网络测试。");
}

TEST(LogLinesTest, AppendsLikeTheEndOfAnEditBox) {
  struct Case {
    std::vector<std::string> appends;
    std::vector<std::string> lines;
  };
  // Empty input gives no lines at all, but a trailing CRLF opens an empty last line: "a\r\n" gives
  // {"a", ""}, and two CRLFs give three empty lines.
  const Case cases[] = {
      {{}, {}},
      {{""}, {}},
      {{"a", "b"}, {"ab"}},
      {{"\r\nx"}, {"", "x"}},
      {{"a\r\n"}, {"a", ""}},
      {{"a\r\n", "b"}, {"a", "b"}},
      {{"a\r", "\nb"}, {"a", "b"}},  // a break split over two appends
      {{"a\nb\rc"}, {"a\nb\rc"}},    // lone LF or CR do not break
      {{"\r\n\r\n"}, {"", "", ""}},
  };
  for (const Case& c : cases) {
    LogLines lines;
    std::string joined;
    for (const std::string& text : c.appends) {
      lines.Append(text);
      joined += text;
    }
    EXPECT_EQ(AllLines(lines), c.lines) << joined;
    EXPECT_EQ(lines.Text(), joined);
  }
}

TEST(LogLinesTest, ClearEmptiesAndOutOfRangeLinesAreEmpty) {
  LogLines lines;
  lines.Append("a\r\nb");
  EXPECT_EQ(lines.Line(2), "");
  lines.Clear();
  EXPECT_EQ(lines.LineCount(), 0u);
  EXPECT_EQ(lines.Line(0), "");
  lines.Append("c");
  EXPECT_EQ(AllLines(lines), std::vector<std::string>{"c"});
}

TEST(LogLinesTest, KeepsEveryLineOfALongSession) {
  LogLines lines;
  lines.Append("start");
  // Two hundred thousand appends check that no line is dropped or capped in a long session.
  for (int i = 0; i < 200000; ++i) lines.Append("\r\nline " + std::to_string(i));
  ASSERT_EQ(lines.LineCount(), 200001u);
  EXPECT_EQ(lines.Line(0), "start");
  EXPECT_EQ(lines.Line(1), "line 0");
  EXPECT_EQ(lines.Line(200000), "line 199999");
}

}  // namespace
}  // namespace qv::app
