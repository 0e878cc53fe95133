/*
 * Checks the fixed pieces the speed runner builds: the batch file's bytes, the busy caption and
 * its dot cycle, how answer codes map to choices, the question and notice texts, and the paths
 * built from one directory.
 */
#include "speed/speed_runner.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fs.h"
#include "util/text_ops.h"

namespace qv {
namespace {

TEST(SpeedRunner, BatchFileBytes) {
  const std::string bytes = SpeedBatchBytes();
  // The batch moves to its own directory, sends the program's output into speedtest.txt and then
  // deletes itself; the 68-byte size shows that no line end follows the last command.
  EXPECT_EQ(bytes, "@echo off\r\ncls\r\ncd /d %~dp0\r\nspeedtest.exe > .\\speedtest.txt\r\ndel %0");
  EXPECT_EQ(bytes.size(), 68u);
}

TEST(SpeedRunner, CaptionCycle) {
  int32_t dots = 0;
  std::string captions = SpeedBusyCaption(dots);
  // Five ticks from zero take the dot count to 1, 2 and 3, back to 0, and on to 1.
  for (int tick = 0; tick < 5; ++tick) {
    dots = NextSpeedDots(dots);
    captions.append("|").append(SpeedBusyCaption(dots));
  }
  EXPECT_EQ(captions, "正在测速|正在测速.|正在测速..|正在测速...|正在测速|正在测速.");
  EXPECT_EQ(kSpeedIdleCaption, "测速");
}

TEST(SpeedRunner, AnswerCodes) {
  EXPECT_EQ(SpeedChoiceOf(5), SpeedChoice::Test);
  EXPECT_EQ(SpeedChoiceOf(6), SpeedChoice::FirstRun);
  EXPECT_EQ(SpeedChoiceOf(1), SpeedChoice::Nothing);
  EXPECT_EQ(SpeedChoiceOf(0), SpeedChoice::Nothing);
}

TEST(SpeedRunner, QuestionAndNotices) {
  const std::string question(kSpeedQuestionText);
  EXPECT_EQ(question.rfind("带宽测试使用的是 Speedtest-Cli [ Ookla ] 工具，是否继续？\r\n\r\n", 0),
            0u);
  EXPECT_NE(question.find("\r\n\r\n【是】：开始进行带宽测试\r\n\r\n"), std::string::npos);
  // These 26 bytes are GBK: four for the two line ends, six for the bracketed word, two for the
  // full-width colon and fourteen for the last seven characters.
  EXPECT_EQ(question.substr(question.size() - 26), "\r\n\r\n[取消]：不进行任何操作");
  EXPECT_EQ(kSpeedQuestionFlags, 0x40003);
  EXPECT_EQ(kSpeedNoticeFlags, 0x40000);
  EXPECT_EQ(kSpeedNoticeTitle, "温馨提示：");
  EXPECT_EQ(kSpeedProgramMissingText, "依赖文件speedtest.exe不存在！");
}

TEST(SpeedRunner, Paths) {
  const std::string base = SpeedBasePath("dir");
  EXPECT_EQ(base, JoinPath("dir", "speedtest.txt"));
  EXPECT_EQ(SpeedBatchPath(base), base + ".bat");
  EXPECT_EQ(SpeedFirstRunCommandLine("dir"),
            Concat({"\"", JoinPath("dir", "speedtest.exe"), "\""}));
}

}  // namespace
}  // namespace qv
