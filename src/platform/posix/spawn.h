// The one way this edition starts a program: posix_spawn, never a shell.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace qv {

struct SpawnRequest {
  std::vector<std::string> argv;  // UTF-8; argv[0] without a slash is sought along PATH
  std::string directory;          // UTF-8; empty keeps this process's current directory
  int outputDescriptor = -1;      // standard output goes here when not -1 (opened by the caller)
  bool nullInput = false;         // standard input from /dev/null instead of ours
  bool ownGroup = false;          // a process group of its own, to be stopped as a whole
};

// The child's process id, or -1 when it could not be started (also when the program does
// not exist or cannot be run: glibc reports a failed exec as the spawn's result).
pid_t Spawn(const SpawnRequest& request);

// Waits for the end of `pid` and gives its raw wait status; -1 when there is no such child.
int WaitForChild(pid_t pid);

}  // namespace qv
