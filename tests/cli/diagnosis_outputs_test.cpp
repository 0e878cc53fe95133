// The diagnosis as the terminal edition writes it: the final report's block and the JSON stop
// event's field, from one diagnosis, byte for byte and in agreement with each other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/outputs/diagnosis_json.h"
#include "cli/screen/final_report.h"
#include "core/diagnosis.h"
#include "core/flow_line.h"

namespace qv::cli {
namespace {

constexpr int64_t kStart = 1'600'000'000;  // 2020-09-13 12:26:40 on the stamps' clock

// '.' a 2 ms reply, 'x' a loss; stamped as a worker stamps them (a loss 6 s on).
std::vector<FlowSample> Probes(const std::string& pattern) {
  std::vector<FlowSample> samples;
  int64_t second = kStart;
  for (char c : pattern) {
    second += c == 'x' ? 6 : 1;
    samples.push_back({second, c == 'x' ? -1 : 2});
  }
  return samples;
}

// A provider outage of five probes, then one still open at the end: it runs to the latest
// stamp, the gateway's, which answered a minute longer.
SessionDiagnosis Sample() {
  const std::string outer = std::string(200, '.') + "xxxxx" + std::string(100, '.') + "xxx";
  return Diagnose(Probes(std::string(400, '.')), Probes(outer), {});
}

TEST(DiagnosisOutputs, TheFinalReportsBlock) {
  EXPECT_EQ(DiagnosisReportText(Sample()),
            "== 诊断 ==\r\n"
            "外网丢包 8 次，网关正常：问题在网关之外（运营商或更远的网络）\r\n"
            "外网探测 308 次, 丢包 8 次; 网关探测 400 次, 丢包 0 次\r\n"
            "外网中断 2 次: 网关之外 2\r\n"
            "  2020-09-13 12:30:01  约 30 秒  网关之外\r\n"
            "  2020-09-13 12:32:11  约 1 分 9 秒（到结束）  网关之外\r\n"
            "外网高ping时段 0 段\r\n");
}

// Every outage the block lists is in the JSON with the same start and length.
TEST(DiagnosisOutputs, TheJsonListsTheSameOutages) {
  const SessionDiagnosis d = Sample();
  const std::string json = DiagnosisJson(d);
  EXPECT_NE(json.find("\"verdict\":\"beyond_gateway\",\"gateway\":\"usable\""), std::string::npos)
      << json;
  ASSERT_EQ(d.stretches.size(), 2u);
  for (const Stretch& s : d.stretches) {
    const std::string entry = StretchJson(s);
    EXPECT_NE(json.find(entry), std::string::npos) << entry;
    EXPECT_NE(entry.find("\"start\":\"" + StampText(s.StartSecond()) + "\""), std::string::npos);
    EXPECT_NE(entry.find("\"duration_ms\":" + std::to_string(s.DurationMs())), std::string::npos);
  }
  EXPECT_EQ(StretchJson(d.stretches[1]),
            "{\"kind\":\"outage\",\"start\":\"2020-09-13 12:32:11\",\"start_ms\":1600000331000,"
            "\"duration_ms\":69000,\"open_at_end\":true,\"lost_probes\":3,"
            "\"verdict\":\"beyond_gateway\"}");
}

}  // namespace
}  // namespace qv::cli
