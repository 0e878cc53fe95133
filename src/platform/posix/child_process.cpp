#include "platform/child_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <thread>
#include <utility>

#include "platform/posix/spawn.h"
#include "platform/text_encoding.h"

namespace qv {
namespace {

// The program is started after the change into its directory; a relative path is made
// absolute first so that it names the file the caller means.
bool ProgramPath(std::string_view gbk, std::string& utf8) {
  if (!GbkToUtf8Exact(gbk, utf8)) return false;
  if (utf8.empty() || utf8[0] == '/' || utf8.find('/') == std::string::npos) return true;
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return false;
  utf8 = std::string(cwd) + "/" + utf8;
  return true;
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

bool ChildProcess::Start(const std::vector<std::string>& argv, std::string_view directory,
                         std::string_view outputPath) {
  if (running() || argv.empty()) return false;
  SpawnRequest request;
  request.nullInput = true;
  request.ownGroup = true;
  if (!ProgramPath(argv[0], request.argv.emplace_back())) return false;
  for (size_t i = 1; i < argv.size(); ++i) {
    if (!GbkToUtf8Exact(argv[i], request.argv.emplace_back())) return false;
  }
  if (!GbkToUtf8Exact(directory, request.directory)) return false;
  if (outputPath.empty() || !GbkToUtf8Exact(outputPath, request.outputPath)) return false;
  const pid_t pid = Spawn(request);
  if (pid < 0) return false;
  pid_ = pid;
  exitCode_.reset();
  return true;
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
