#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/posix/spawn.h"
#include "platform/text_encoding.h"

namespace qv {
namespace {

// The program is started after the change into its directory; a relative path is made
// absolute first so that it names the file the caller means. A bare name is a file of the
// current directory too: the spawn would otherwise look for it along PATH and might start
// another program than the one the caller checked.
bool ProgramPath(std::string_view gbk, std::string& utf8) {
  if (!GbkToUtf8Exact(gbk, utf8)) return false;
  if (utf8.empty() || utf8[0] == '/') return true;
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return false;
  utf8 = std::string(cwd) + "/" + utf8;
  return true;
}

// Owns the output file's descriptor until the spawn has handed a copy to the program.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Opened by this process, not by the spawned child: the child opens its files with every
// signal blocked, so a FIFO there would hold it, and its parent, beyond any stop. O_NONBLOCK
// keeps the open of a FIFO from waiting, O_NOFOLLOW refuses a planted link, and the file is
// emptied only once it is known to be a regular one.
int OpenOutput(const std::string& utf8Path, std::string& reason) {
  const int fd =
      ::open(utf8Path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int error = errno;
    reason = error == ELOOP   ? "it is a symbolic link, which is not followed"
             : error == ENXIO ? "it is not a regular file"
                              : std::strerror(error);
    return -1;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    reason = "it is not a regular file";
  } else if (::ftruncate(fd, 0) != 0) {
    reason = std::strerror(errno);
  } else {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
  }
  ::close(fd);
  return -1;
}

}  // namespace

ChildProcess::~ChildProcess() {
  if (running()) Terminate();
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), exitCode_(std::exchange(other.exitCode_, {})) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    if (running()) Terminate();
    pid_ = std::exchange(other.pid_, -1);
    exitCode_ = std::exchange(other.exitCode_, {});
  }
  return *this;
}

StartOutcome ChildProcess::Start(const std::vector<std::string>& argv, std::string_view directory,
                                 std::string_view outputPath) {
  StartOutcome outcome;
  outcome.failure = StartOutcome::Failure::Program;
  if (running() || argv.empty()) return outcome;
  SpawnRequest request;
  request.nullInput = true;
  request.ownGroup = true;
  if (!ProgramPath(argv[0], request.argv.emplace_back())) return outcome;
  for (size_t i = 1; i < argv.size(); ++i) {
    if (!GbkToUtf8Exact(argv[i], request.argv.emplace_back())) return outcome;
  }
  if (!GbkToUtf8Exact(directory, request.directory)) return outcome;
  std::string utf8Output;
  outcome.failure = StartOutcome::Failure::Output;
  if (outputPath.empty() || !GbkToUtf8Exact(outputPath, utf8Output)) {
    outcome.reason = "its name cannot be written on this system";
    return outcome;
  }
  const Descriptor output(OpenOutput(utf8Output, outcome.reason));
  if (output.get() < 0) return outcome;
  request.outputDescriptor = output.get();
  outcome.failure = StartOutcome::Failure::Program;
  const pid_t pid = Spawn(request);
  if (pid < 0) return outcome;
  pid_ = pid;
  exitCode_.reset();
  outcome.failure = StartOutcome::Failure::None;
  return outcome;
}

bool ChildProcess::Wait(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (running()) {
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_ || (r < 0 && errno != EINTR)) {
      Collect(r == pid_ ? status : -1);
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

void ChildProcess::Terminate(std::chrono::milliseconds grace) {
  if (!running()) return;
  ::kill(-pid_, SIGTERM);
  if (Wait(grace)) return;
  ::kill(-pid_, SIGKILL);
  Collect(WaitForChild(pid_));
}

void ChildProcess::Collect(int status) {
  pid_ = -1;
  if (status >= 0 && WIFEXITED(status)) {
    exitCode_ = WEXITSTATUS(status);
  } else if (status >= 0 && WIFSIGNALED(status)) {
    exitCode_ = 128 + WTERMSIG(status);
  } else {
    exitCode_ = -1;
  }
}

}  // namespace qv
