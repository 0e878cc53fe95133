// --report at a session's stop: the one writer behind the terminal's "report:" line and the
// JSON report event.
#include <gtest/gtest.h>

#include "cli/outputs/session_report.h"
#include "platform/fs.h"
#include "platform/text_encoding.h"
#include "report/report_files.h"
#include "support/temp_dir.h"

namespace qv::cli {
namespace {

// The Unix second 1'600'000'000 rounded down to a whole day: its remainder by 86400 is 44'800, so
// kStart is 1'599'955'200, the start of a UTC day.
constexpr int64_t kStart = 1'600'000'000 - 1'600'000'000 % 86400;

TEST(ReportAtStop, WithoutALogDirectoryItSaysWhy) {
  // An empty log directory gives no page and no path, only the problem that asks for --log.
  const StopReport report = WriteReportAtStop("", {}, {"10.0.0.1", "tgt.lab"});
  EXPECT_FALSE(report.written);
  EXPECT_EQ(report.path, "");
  EXPECT_EQ(report.problem, "没有日志目录，不能生成报告（需要 --log）");
}

TEST(ReportAtStop, ADirectoryWithoutFlowFilesIsNamed) {
  test::TempDir dir;
  // A directory that holds no flow files is not taken for a session's log: the problem says it is
  // not one.
  const StopReport report = WriteReportAtStop(dir.path(), {}, {"10.0.0.1", "tgt.lab"});
  EXPECT_FALSE(report.written);
  EXPECT_NE(report.problem.find("不是测试会话的日志目录"), std::string::npos) << report.problem;
}

TEST(ReportAtStop, ThePageBesideTheDirectoryNamesTheTrimmedAddresses) {
  test::TempDir dir;
  const std::string session = dir.Join("20200913000000");
  ASSERT_TRUE(test::WriteFlowFile(session, "IP", test::FlowText(test::Steady(kStart, 30, 2))));
  ASSERT_TRUE(test::WriteFlowFile(session, "外网", test::FlowText(test::Steady(kStart, 30, 40))));
  // The gateway address comes with spaces on both sides; the page must show it trimmed, and is
  // written beside the session directory with a suffix added to its name.
  const StopReport report = WriteReportAtStop(session, {}, {"  10.0.0.1 ", "tgt.lab"});
  ASSERT_TRUE(report.written) << report.problem;
  EXPECT_EQ(report.path, session + "-报告.html");
  const std::string html = ReadWholeFile(report.path);
  EXPECT_NE(html.find(GbkToUtf8("IP（网关） 10.0.0.1，外网 tgt.lab")), std::string::npos);
}

}  // namespace
}  // namespace qv::cli
