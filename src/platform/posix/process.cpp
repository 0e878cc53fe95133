#include "platform/process.h"

#include <string>
#include <thread>

#include "platform/posix/command_words.h"
#include "platform/posix/spawn.h"
#include "platform/posix/utf8.h"

namespace qv {

// `show` chooses a window's state on Windows; a program started here gets no window.
bool RunProgram(std::string_view commandLine, bool wait, int32_t /*show*/) {
  std::string utf8;
  if (!GbkToUtf8Exact(commandLine, utf8)) return false;
  std::optional<std::vector<std::string>> words = SplitCommandWords(utf8);
  if (!words || words->empty()) return false;
  SpawnRequest request;
  request.argv = std::move(*words);
  const pid_t pid = Spawn(request);
  if (pid < 0) return false;
  if (wait) {
    WaitForChild(pid);
  } else {
    // Nobody waits for it, yet its end must be collected, or it would stay a zombie for as
    // long as this process lives.
    std::thread([pid] { WaitForChild(pid); }).detach();
  }
  return true;
}

}  // namespace qv
