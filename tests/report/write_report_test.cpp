// The report file: a page that needs nothing from outside, one band per episode, and a
// name that never replaces an existing file.
#include <gtest/gtest.h>

#include <regex>

#include "platform/text_encoding.h"
#include "report/report_files.h"
#include "report/write_report.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

constexpr int64_t kStart = 1'600'000'000;

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Gateway steady; the outer host loses ten probes twice, the gateway with it the first time.
std::string WriteSession(const test::TempDir& dir) {
  const std::string session = dir.Join("20200913000000");
  auto gateway = test::Steady(kStart, 600, 2);
  auto outer = test::Steady(kStart, 600, 40);
  for (int s = 200; s < 210; ++s) gateway[s].latencyMs = outer[s].latencyMs = -1;
  for (int s = 400; s < 410; ++s) outer[s].latencyMs = -1;
  test::WriteFlowFile(session, "IP", test::FlowText(gateway));
  test::WriteFlowFile(session, "外网", test::FlowText(outer));
  return session;
}

TEST(WriteReport, APageThatNeedsNothingFromOutside) {
  test::TempDir dir;
  const std::string session = WriteSession(dir);
  const ReportResult r = WriteSessionReport(session, "", {}, {{"198.18.0.1", "example.lab"}, "", ""});
  ASSERT_EQ(r.status, ReportStatus::Written) << r.message;
  EXPECT_EQ(r.path, session + "-报告.html");
  const std::string html = ReadWholeFile(r.path);
  std::string back;
  ASSERT_TRUE(GbkToUtf8Exact(Utf8ToGbk(html), back));
  EXPECT_EQ(back, html) << "the page is UTF-8 throughout";
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(html.find("name=\"viewport\""), std::string::npos);
  EXPECT_NE(html.find("@media print"), std::string::npos);
  EXPECT_NE(html.find(GbkToUtf8("本地（网关之前）")), std::string::npos);
  EXPECT_NE(html.find(GbkToUtf8("网关之前和网关之外都有问题")), std::string::npos);
  EXPECT_NE(html.find(GbkToUtf8("网关之外")), std::string::npos);
  EXPECT_NE(html.find("198.18.0.1"), std::string::npos);
  for (const char* outside : {"http:", "https:", "src=", "href=", "@import", "url("}) {
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  }
  // Two outer outages (local, beyond): a band each, a table row each.
  EXPECT_EQ(Count(html, "<rect class=\"ep "), 2u);
  ASSERT_EQ(r.data.diagnosis.stretches.size(), 2u);
  EXPECT_EQ(r.data.diagnosis.stretches[0].verdict, Verdict::Local);
  EXPECT_EQ(r.data.diagnosis.stretches[1].verdict, Verdict::BeyondGateway);
  EXPECT_EQ(Count(html, "<tr class=\"v"), 2u);
}

TEST(WriteReport, NeverReplacesAFile) {
  test::TempDir dir;
  const std::string session = WriteSession(dir);
  ASSERT_TRUE(WriteWholeFile(session + "-报告.html", "mine"));
  const ReportResult second = WriteSessionReport(session, "", {}, {});
  ASSERT_EQ(second.status, ReportStatus::Written) << second.message;
  EXPECT_EQ(second.path, session + "-报告(2).html");
  const ReportResult third = WriteSessionReport(session, dir.Join("out.html"), {}, {});
  const ReportResult fourth = WriteSessionReport(session, dir.Join("out.html"), {}, {});
  EXPECT_EQ(third.path, dir.Join("out.html"));
  EXPECT_EQ(fourth.path, dir.Join("out(2).html"));
  EXPECT_EQ(ReadWholeFile(session + "-报告.html"), "mine");
  EXPECT_FALSE(ReadWholeFile(third.path).empty());
}

TEST(WriteReport, TheDefaultNameSitsBesideTheDirectory) {
  EXPECT_EQ(DefaultReportPath(JoinPath("log", "20200913000000")),
            JoinPath("log", "20200913000000-报告.html"));
  EXPECT_EQ(DefaultReportPath(JoinPath("log", "20200913000000") + "/"),
            JoinPath("log", "20200913000000-报告.html"));
  // A trailing separator goes, a character's second byte 0x5C stays: code page 936's lead
  // bytes are 0x81..0xFE, so the byte behind 0x80 or 0xFF is a separator of its own.
  const struct {
    const char* directory;
    const char* report;
  } cases[] = {
      {"log/a\x81\\", "log/a\x81\\-报告.html"}, {"log/a\xFE\\", "log/a\xFE\\-报告.html"},
      {"log/a\x80\\", "log/a\x80-报告.html"},   {"log/a\xFF\\", "log/a\xFF-报告.html"},
      {"log/a\xFF/", "log/a\xFF-报告.html"},
  };
  for (const auto& c : cases) EXPECT_EQ(DefaultReportPath(c.directory), c.report) << c.directory;
}

TEST(WriteReport, SaysWhyNothingWasWritten) {
  test::TempDir dir;
  ReportResult r = WriteSessionReport(dir.path(), "", {}, {});
  EXPECT_EQ(r.status, ReportStatus::NotASession);
  const std::string session = WriteSession(dir);
  r = WriteSessionReport(session, JoinPath(dir.Join("no such folder"), "r.html"), {}, {});
  EXPECT_EQ(r.status, ReportStatus::WriteFailed);
  EXPECT_NE(r.message.find("无法创建报告文件"), std::string::npos) << r.message;
}

// Two probes stamped 1970 and 9999 (a clock set wrong, or an edited file): the time axis
// keeps about eight labels per panel, the page stays small, and it says that no session
// spans that long. A session of ordinary length is not so named.
TEST(WriteReport, StampsCenturiesApartKeepAFewLabelsAndAreNamed) {
  test::TempDir dir;
  const std::string session = dir.Join("19700102000000");
  const std::vector<FlowSample> samples = {{StampSeconds("1970-01-02 00:00:00"), 2},
                                           {StampSeconds("9999-12-31 23:59:59"), 3}};
  test::WriteFlowFile(session, "IP", test::FlowText(samples));
  test::WriteFlowFile(session, "外网", test::FlowText(samples));
  const ReportResult r = WriteSessionReport(session, "", {}, {});
  ASSERT_EQ(r.status, ReportStatus::Written) << r.message;
  EXPECT_EQ(r.data.targets[1].probes, 2u);
  const std::string html = ReadWholeFile(r.path);
  EXPECT_LE(Count(html, "class=\"xl\""), 2u * 9u);
  EXPECT_GE(Count(html, "class=\"xl\""), 2u * 4u);
  EXPECT_LT(html.size(), 200'000u);
  EXPECT_NE(html.find(GbkToUtf8("记录的时间跨度超过十年，不可能是一次测试")), std::string::npos);

  const ReportResult ordinary = WriteSessionReport(WriteSession(dir), "", {}, {});
  ASSERT_EQ(ordinary.status, ReportStatus::Written) << ordinary.message;
  EXPECT_EQ(ReadWholeFile(ordinary.path).find("id=\"span\""), std::string::npos);
}

}  // namespace
}  // namespace qv
