// The bandwidth test's runner without its windows: the texts and choices of its question box,
// the batch file that runs the external program with its output captured, the button caption
// while a test runs, and the steps a worker thread takes. A window front end shows the boxes
// and the caption; everything it decides on comes from here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// The external program, placed by the user beside this one, and the file its output goes to.
inline constexpr std::string_view kSpeedProgramName = "speedtest.exe";
inline constexpr std::string_view kSpeedOutputName = "speedtest.txt";

// The question asked before a test, its title and its message box flags (Yes/No/Cancel,
// top-most).
extern const std::string_view kSpeedQuestionText;
inline constexpr std::string_view kSpeedNoticeTitle = "温馨提示：";
inline constexpr int32_t kTopMostFlag = 0x40000;
inline constexpr int32_t kSpeedQuestionFlags = 3 | kTopMostFlag;
// A notice with the OK button only, top-most, titled kSpeedNoticeTitle.
inline constexpr int32_t kSpeedNoticeFlags = 0 | kTopMostFlag;
inline constexpr std::string_view kSpeedProgramMissingText = "依赖文件speedtest.exe不存在！";

// What the answer to the question asks for. Button codes are those of ShowMessage: Cancel 1
// (also the box's close button), Yes 5, No 6.
enum class SpeedChoice { Nothing, Test, FirstRun };
SpeedChoice SpeedChoiceOf(int32_t buttonCode);

// Button caption: "测速" when idle, "正在测速" plus `dots` dots while a test runs.
inline constexpr std::string_view kSpeedIdleCaption = "测速";
std::string SpeedBusyCaption(int32_t dots);
// The dots after one more timer tick: 0 -> 1 -> 2 -> 3 -> 0.
int32_t NextSpeedDots(int32_t dots);

// The batch file's exact bytes: five lines joined by CR LF, none after the last. It changes
// to its own directory, runs the program with standard output into kSpeedOutputName and
// deletes itself.
std::string SpeedBatchBytes();

// `programDirectory` + "\speedtest.txt": the output file; the batch file is that + ".bat".
std::string SpeedBasePath(std::string_view programDirectory);
std::string SpeedBatchPath(std::string_view basePath);

// The command line that starts the program visibly for its first-run set-up (not waited for,
// normal window).
std::string SpeedFirstRunCommandLine(std::string_view programDirectory);

// Writes the batch file beside the output file; false when it could not be written (the
// test then goes on and finds no output).
bool WriteSpeedBatch(std::string_view basePath);

// The worker's job: runs the batch file hidden, waits for its end, and gives the captured
// output (empty when there is none; its first kSpeedOutputLimit bytes when there is more).
// Blocks for as long as the program runs.
std::string RunSpeedBatch(std::string_view basePath);

// Removes the batch file (normally gone already) and the output file.
void RemoveSpeedFiles(std::string_view basePath);

}  // namespace qv
