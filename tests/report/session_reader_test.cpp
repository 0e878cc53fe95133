// Reading a session's log directory back, including directories that were cut, damaged or
// written by something else: every unreadable line is counted and named, never fatal.
#include <gtest/gtest.h>

#include "report/report_files.h"
#include "report/session_reader.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

constexpr int64_t kStart = 1'600'000'000;

struct Read {
  bool ok = false;
  SessionData data;
  std::string message;
};

Read ReadDir(const std::string& dir) {
  Read r;
  r.ok = ReadSessionDirectory(dir, {}, r.data, r.message);
  return r;
}

std::vector<uint64_t> NamedLines(const SessionData& data, ProbeTarget target) {
  std::vector<uint64_t> lines;
  for (const ReadProblem& p : data.problems) {
    if (p.target == target) lines.push_back(p.lineNumber);
  }
  return lines;
}

TEST(SessionReader, ReadsBothTargetsFiguresAndDiagnosis) {
  test::TempDir dir;
  const std::string session = dir.Join("20200913000000");
  auto outer = test::Steady(kStart, 30, 40);
  for (int s = 10; s < 16; ++s) outer[s].latencyMs = -1;
  ASSERT_TRUE(test::WriteFlowFile(session, "IP", test::FlowText(test::Steady(kStart, 30, 2))));
  ASSERT_TRUE(test::WriteFlowFile(session, "外网", test::FlowText(outer)));
  const Read r = ReadDir(session);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.data.targets[0].probes, 30u);
  EXPECT_EQ(r.data.targets[1].probes, 30u);
  EXPECT_EQ(r.data.targets[1].buckets[0], 24u);
  EXPECT_EQ(r.data.targets[1].buckets[7], 6u);
  EXPECT_TRUE(r.data.targets[0].sawStop);
  EXPECT_EQ(r.data.problemCount[0] + r.data.problemCount[1], 0u);
  EXPECT_EQ(r.data.diagnosis.OuterLosses(), 6u);
  EXPECT_EQ(r.data.diagnosis.headline, Verdict::BeyondGateway);
}

// Damage of each kind in the gateway's file; each bad line is named by its number.
TEST(SessionReader, CountsAndNamesLinesItCannotRead) {
  test::TempDir dir;
  const std::string session = dir.Join("s");
  std::string gateway = "开始进行测试...\r\n";                              // line 1
  gateway += test::FlowLine(kStart + 1, 2) + "\r\n";                       // 2
  gateway += "2020-09-13 00:00:0\xff\xfe    响应时间：2ms\r\n";            // 3: not GBK
  gateway += test::FlowLine(kStart + 3, 2) + "\n";                         // 4: LF alone is fine
  gateway += test::FlowLine(kStart + 2, 2) + "\r\n";                       // 5: out of order
  gateway += std::string(5000, 'a') + "\r\n";                              // 6: too long
  gateway += "\r\n";                                                       // 7: empty
  gateway += test::FlowLine(kStart + 4, 2) + "\r\n";                       // 8
  gateway += test::FlowLine(kStart + 5, 2).substr(0, 30);                  // 9: torn, no end
  ASSERT_TRUE(test::WriteFlowFile(session, "IP", gateway));
  ASSERT_TRUE(test::WriteFlowFile(session, "外网", test::FlowText(test::Steady(kStart, 9, 30))));
  const Read r = ReadDir(session);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(NamedLines(r.data, ProbeTarget::Gateway), (std::vector<uint64_t>{3, 5, 6, 7, 9}));
  EXPECT_EQ(r.data.problemCount[0], 5u);
  // The out-of-order probe counts in the figures, not on the time axis.
  EXPECT_EQ(r.data.targets[0].probes, 4u);
  EXPECT_EQ(r.data.targets[0].lastSecond, kStart + 4);
  EXPECT_FALSE(r.data.targets[0].sawStop);
  EXPECT_EQ(r.data.problemCount[1], 0u);
}

TEST(SessionReader, AMissingTargetLeavesTheOtherReadable) {
  test::TempDir dir;
  const std::string session = dir.Join("s");
  ASSERT_TRUE(test::WriteFlowFile(session, "外网", test::FlowText({{kStart, -1}, {kStart + 6, 30}})));
  const Read r = ReadDir(session);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_FALSE(r.data.targets[0].present);
  EXPECT_EQ(r.data.targets[1].probes, 2u);
  EXPECT_EQ(r.data.diagnosis.OuterLosses(), 1u);
  EXPECT_EQ(r.data.diagnosis.gateway, GatewayReference::NeverAnswered);
  EXPECT_EQ(r.data.diagnosis.headline, Verdict::Unknown);
}

TEST(SessionReader, RefusesADirectoryThatIsNotASessions) {
  test::TempDir dir;
  MakeDirectory(dir.Join("log"));
  MakeDirectory(JoinPath(dir.Join("log"), "IP"));  // a folder, but no flow file in it
  Read r = ReadDir(dir.Join("log"));
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("不是测试会话的日志目录"), std::string::npos) << r.message;
  r = ReadDir(dir.Join("nothing here"));
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("找不到日志目录"), std::string::npos) << r.message;
  ASSERT_TRUE(WriteWholeFile(dir.Join("file"), "x"));
  EXPECT_FALSE(ReadDir(dir.Join("file")).ok);
}

// A file of one endless line and binary junk: read in fixed memory, every part named.
TEST(SessionReader, SurvivesJunkOfAnySize) {
  test::TempDir dir;
  const std::string session = dir.Join("s");
  std::string junk(3 << 20, '\0');
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = char((i * 7919) % 251 + (i % 3 == 0));
  for (size_t i = 0; i < junk.size(); ++i) {
    if (junk[i] == '\n') junk[i] = 'n';
  }
  junk += "\r\n" + test::FlowLine(kStart, 5) + "\r\n";
  ASSERT_TRUE(test::WriteFlowFile(session, "IP", junk));
  ASSERT_TRUE(test::WriteFlowFile(session, "外网", std::string(1 << 20, '\x81')));
  const Read r = ReadDir(session);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.data.targets[0].probes, 1u);
  EXPECT_EQ(r.data.problemCount[0], 1u);  // the long line
  EXPECT_EQ(r.data.problemCount[1], 1u);  // one torn over-long line
  EXPECT_EQ(r.data.targets[1].probes, 0u);
}

}  // namespace
}  // namespace qv
