#include "platform/posix/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace qv {
namespace {

// Owns the two attribute objects posix_spawn takes.
class SpawnSettings {
 public:
  SpawnSettings() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSettings() {
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
};

// A terminal front end blocks SIGINT and SIGTERM in every thread to take them as a stop
// request; a started program must not inherit that, nor ignored signals, or it could never
// be stopped. SIGXFSZ, which the front end ignores to see a size limit as a failed write,
// goes back to what the started program expects too.
void CleanSignals(posix_spawnattr_t& attributes, bool ownGroup) {
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int s : {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGPIPE, SIGXFSZ}) sigaddset(&defaults, s);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (ownGroup) {
    posix_spawnattr_setpgroup(&attributes, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
  }
  posix_spawnattr_setflags(&attributes, flags);
}

}  // namespace

pid_t Spawn(const SpawnRequest& request) {
  if (request.argv.empty() || request.argv[0].empty()) return -1;
  SpawnSettings settings;
  CleanSignals(settings.attributes, request.ownGroup);
  // The child's file actions run with every signal blocked: it opens only /dev/null, which
  // never waits; any other file comes opened from the caller.
  if (request.nullInput) {
    posix_spawn_file_actions_addopen(&settings.actions, 0, "/dev/null", O_RDONLY, 0);
  }
  if (request.outputDescriptor >= 0) {
    posix_spawn_file_actions_adddup2(&settings.actions, request.outputDescriptor, 1);
  }
  if (!request.directory.empty()) {
    posix_spawn_file_actions_addchdir_np(&settings.actions, request.directory.c_str());
  }
  std::vector<char*> argv;
  for (const std::string& word : request.argv) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  int rc =
      posix_spawnp(&pid, argv[0], &settings.actions, &settings.attributes, argv.data(), environ);
  return rc == 0 ? pid : -1;
}

int WaitForChild(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

}  // namespace qv
