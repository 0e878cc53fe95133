// A program that runs beside this one with its standard output going into a file, which the
// caller can wait for with a limit and stop: for a terminal front end that keeps showing
// progress meanwhile and must end the program on Ctrl-C. RunProgram (platform/process.h) is
// the plain start-and-wait. Only the POSIX platform implements it (the terminal edition's
// bandwidth test).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// How a start went; true when the program runs. A file that cannot take the output is told
// apart from a program that cannot run, so that the right one is blamed.
struct StartOutcome {
  enum class Failure { None, Output, Program };
  Failure failure = Failure::None;
  std::string reason;  // UTF-8: why the output file was refused; empty otherwise
  explicit operator bool() const { return failure == Failure::None; }
};

class ChildProcess {
 public:
  ChildProcess() = default;
  // A program still running is stopped as Terminate does: it never outlives its owner.
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts the file argv[0] (GBK, like every text here; a relative path, with a slash or
  // without, names the file it names to the caller: PATH is never searched) with the
  // arguments behind it, in `directory`, with standard input from /dev/null and standard
  // output into `outputPath`; standard error stays this process's. The output file is opened
  // here, before the program starts: created, or emptied when it is a regular file. A link
  // there is not followed and a FIFO or a device is refused, without waiting on either. The
  // program gets a process group of its own. Fails when one is already running.
  StartOutcome Start(const std::vector<std::string>& argv, std::string_view directory,
                     std::string_view outputPath);

  // Waits at most `limit`; true once the program has ended.
  bool Wait(std::chrono::milliseconds limit);

  // Asks the program's whole process group to end (SIGTERM), forces it (SIGKILL) when it
  // has not ended within `grace`, and waits for its end.
  void Terminate(std::chrono::milliseconds grace = std::chrono::milliseconds(2000));

  bool running() const { return pid_ > 0; }
  // The exit code of the ended program, or 128 + the signal that ended it; none while it runs
  // or before a start.
  std::optional<int> exitCode() const { return exitCode_; }

 private:
  void Collect(int status);

  pid_t pid_ = -1;
  std::optional<int> exitCode_;
};

}  // namespace qv
