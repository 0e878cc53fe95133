// Captured outputs of the speed test program with, below a separator line, what each field
// shows (label and value per line) or the failure text. The files are GBK with CR LF.
#include <gtest/gtest.h>

#include <string>

#include "platform/fs.h"
#include "speed/speed_result.h"

namespace qv {
namespace {

constexpr std::string_view kSeparator = "======== expected ========\r\n";

std::string ShownText(const SpeedResult& r) {
  if (!r.ok()) return r.failure + "\r\n";
  const std::string* fields[] = {&r.server, &r.provider, &r.latency, &r.download, &r.upload};
  std::string text;
  for (size_t i = 0; i < kSpeedFieldLabels.size(); ++i) {
    text += std::string(kSpeedFieldLabels[i]) + *fields[i] + "\r\n";
  }
  return text;
}

class SpeedGolden : public testing::TestWithParam<const char*> {};

TEST_P(SpeedGolden, ParsesAsExpected) {
  const std::string path = JoinPath(JoinPath(ProgramDirectory(), "golden"), GetParam());
  const std::string file = ReadWholeFile(path);
  ASSERT_FALSE(file.empty()) << path;
  // The separator opens a line: it is the first thing in the file or follows a line end.
  size_t at = file.rfind(kSeparator);
  ASSERT_NE(at, std::string::npos);
  ASSERT_TRUE(at == 0 || file.compare(at - 2, 2, "\r\n") == 0);
  const std::string output = file.substr(0, at);
  const std::string expected = file.substr(at + kSeparator.size());
  EXPECT_EQ(ShownText(ParseSpeedOutput(output)), expected);
}

INSTANTIATE_TEST_SUITE_P(Files, SpeedGolden,
                         testing::Values("example.golden", "unit_in_capitals.golden",
                                         "kilobytes_when_megabytes_round_to_zero.golden",
                                         "chinese_names.golden", "seven_pieces_refused.golden",
                                         "eight_pieces_last_empty.golden",
                                         "latency_without_parenthesis.golden",
                                         "error_message_refused.golden",
                                         "no_output_refused.golden"));

}  // namespace
}  // namespace qv
