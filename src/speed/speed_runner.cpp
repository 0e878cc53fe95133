/*
 * Holds the texts and steps of a bandwidth test. The answer to the question box picks a test, a
 * first run or nothing. A test writes the batch file beside the output file, runs it, reads the
 * output back, and then both files are removed.
 */
#include "speed/speed_runner.h"

#include "platform/fs.h"
#include "platform/process.h"
#include "speed/speed_result.h"
#include "util/conversions.h"
#include "util/text_ops.h"

namespace qv {

const std::string_view kSpeedQuestionText =
    "带宽测试使用的是 Speedtest-Cli [ Ookla ] 工具，是否继续？\r\n"
    "\r\n"
    "注意：当您第一次使用speedtest时，您需要初始化！\r\n"
    "\r\n"
    "【是】：开始进行带宽测试\r\n"
    "\r\n"
    "【否】：初始化，等待出现冒号后输入：YES 再按 [ 回车 ] 键即可将此窗口关闭\r\n"
    "\r\n"
    "[取消]：不进行任何操作";

SpeedChoice SpeedChoiceOf(int32_t buttonCode) {
  // Yes (5) starts a test and No (6) the first-run set-up; Cancel, the close button and any other
  // code do nothing.
  switch (buttonCode) {
    case 5:
      return SpeedChoice::Test;
    case 6:
      return SpeedChoice::FirstRun;
    default:
      return SpeedChoice::Nothing;
  }
}

std::string SpeedBusyCaption(int32_t dots) {
  std::string caption = "正在测速";
  // More than 3 dots are clipped to 3, and zero or fewer give none.
  if (dots > 0) caption.append(static_cast<size_t>(dots < 3 ? dots : 3), '.');
  return caption;
}

int32_t NextSpeedDots(int32_t dots) { return dots + 1 < 4 ? dots + 1 : 0; }

std::string SpeedBatchBytes() {
  return "@echo off\r\n"
         "cls\r\n"
         "cd /d %~dp0\r\n"
         "speedtest.exe > .\\speedtest.txt\r\n"
         "del %0";
}

std::string SpeedBasePath(std::string_view programDirectory) {
  return JoinPath(programDirectory, kSpeedOutputName);
}

std::string SpeedBatchPath(std::string_view basePath) { return std::string(basePath) + ".bat"; }

std::string SpeedFirstRunCommandLine(std::string_view programDirectory) {
  return Concat({"\"", JoinPath(programDirectory, kSpeedProgramName), "\""});
}

bool WriteSpeedBatch(std::string_view basePath) {
  return WriteWholeFile(SpeedBatchPath(basePath), SpeedBatchBytes());
}

std::string RunSpeedBatch(std::string_view basePath) {
  RunProgram(Concat({"\"", SpeedBatchPath(basePath), "\""}), true, kShowHidden);
  // At most kSpeedOutputLimit bytes are read, the same limit ParseSpeedOutput keeps.
  return BytesToText(ReadFileStart(basePath, kSpeedOutputLimit));
}

void RemoveSpeedFiles(std::string_view basePath) {
  RemoveFile(SpeedBatchPath(basePath));
  RemoveFile(basePath);
}

}  // namespace qv
