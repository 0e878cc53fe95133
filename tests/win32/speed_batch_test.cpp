// The bandwidth test's worker steps with the batch file, through cmd under Wine: the fake
// speed test program stands in as speedtest.exe and prints a scripted output.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/fs.h"
#include "speed/speed_result.h"
#include "speed/speed_runner.h"
#include "support/fake_program.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

constexpr const char* kOutput =
    "\r\n   Speedtest by Ookla\r\n\r\n"
    "     Server: 上海电信 (id 3633)\r\n"
    "        ISP: Example ISP\r\n"
    "    Latency:    12.34 ms   (0.52 ms jitter)\r\n"
    "   Download:    94.12 Mbps (data used: 106.3 MB)\r\n"
    "     Upload:    40.55 Mbps (data used: 48.1 MB)\r\n";

// A program directory with a blank and Chinese in its name, the fake as speedtest.exe in it,
// and the fake's script in the environment that the batch file's cmd passes on.
class SpeedBatch : public testing::Test {
 protected:
  void SetUp() override {
    directory_ = dir_.Join("测速 目录");
    ASSERT_TRUE(MakeDirectory(directory_));
    ASSERT_TRUE(WriteWholeFile(JoinPath(directory_, "speedtest.exe"),
                               ReadWholeFile(test::FakeProgramPath())));
    const std::string script = dir_.Join("script.txt");
    ASSERT_TRUE(WriteWholeFile(script, kOutput));
    ::SetEnvironmentVariableA("QV_FAKE_OUTPUT", script.c_str());
    base_ = SpeedBasePath(directory_);
  }
  void TearDown() override { ::SetEnvironmentVariableA("QV_FAKE_OUTPUT", nullptr); }

  test::TempDir dir_;
  std::string directory_;
  std::string base_;
};

TEST_F(SpeedBatch, CapturesTheOutputAndLeavesNoFile) {
  ASSERT_TRUE(WriteSpeedBatch(base_));
  EXPECT_EQ(ReadWholeFile(SpeedBatchPath(base_)).size(), 68u);
  const std::string output = RunSpeedBatch(base_);
  EXPECT_EQ(output, kOutput);
  EXPECT_FALSE(FileExists(SpeedBatchPath(base_)));  // the batch file deleted itself
  RemoveSpeedFiles(base_);
  EXPECT_FALSE(FileExists(base_));
  EXPECT_TRUE(FileExists(JoinPath(directory_, "speedtest.exe")));

  const SpeedResult r = ParseSpeedOutput(output);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.server, "上海电信 (id 3633)");
  EXPECT_EQ(r.download, "94.12Mbps(≈11.77MB/s)");
}

TEST_F(SpeedBatch, MissingProgramGivesNoResult) {
  ASSERT_TRUE(RemoveFile(JoinPath(directory_, "speedtest.exe")));
  ASSERT_TRUE(WriteSpeedBatch(base_));
  const std::string output = RunSpeedBatch(base_);
  EXPECT_EQ(output, "");
  EXPECT_EQ(ParseSpeedOutput(output).failure, kSpeedNoResultText);
  RemoveSpeedFiles(base_);
  EXPECT_FALSE(FileExists(base_));
  EXPECT_FALSE(FileExists(SpeedBatchPath(base_)));
}

TEST_F(SpeedBatch, NoBatchFileNoOutput) {
  EXPECT_EQ(RunSpeedBatch(base_), "");
  EXPECT_FALSE(FileExists(base_));
}

}  // namespace
}  // namespace qv
