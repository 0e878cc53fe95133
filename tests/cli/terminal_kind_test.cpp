// A terminal that cannot draw escape sequences (TERM=dumb, or no TERM) gets plain lines.
#include "cli/screen/terminal_kind.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/icmp.h"
#include "support/temp_dir.h"

namespace qv::cli {
namespace {

TEST(TerminalTakesEscapes, ByTerm) {
  struct Case {
    const char* term;
    bool escapes;
  };
  const Case cases[] = {{"xterm-256color", true}, {"linux", true}, {"screen", true},
                        {"dumb", false},          {"", false},     {nullptr, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(TerminalTakesEscapes(c.term), c.escapes) << (c.term ? c.term : "(unset)");
  }
}

struct PtyRun {
  int exitCode = -1;
  std::string output;
};

// The program on a terminal of its own (a pseudo-terminal, 100 x 40) with TERM as given
// (null: unset), a two-probe session against this machine; everything it drew.
PtyRun RunOnTerminal(const char* term) {
  test::TempDir dir;
  winsize size{};
  size.ws_col = 100;
  size.ws_row = 40;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    if (term != nullptr) {
      setenv("TERM", term, 1);
    } else {
      unsetenv("TERM");
    }
    unsetenv("NO_COLOR");
    execl(QV_BINARY, QV_BINARY, "--dir", dir.path().c_str(), "--gateway", "127.0.0.1",
          "--outer", "127.0.0.1", "--count", "2", "--no-log", static_cast<char*>(nullptr));
    _exit(127);
  }
  PtyRun run;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0) {
      run.output.append(buffer, size_t(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO: the child's side is closed
    }
  }
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(TerminalKind, ADumbTerminalGetsNoEscapeSequence) {
  if (!IcmpUnavailableReason().empty()) GTEST_SKIP() << "no permission to send ICMP";
  const PtyRun xterm = RunOnTerminal("xterm");
  ASSERT_EQ(xterm.exitCode, 0) << xterm.output;
  EXPECT_NE(xterm.output.find("\x1b[?1049h"), std::string::npos);  // the live screen
  for (const char* term : {"dumb", static_cast<const char*>(nullptr)}) {
    const PtyRun plain = RunOnTerminal(term);
    const char* name = term ? term : "(unset)";
    ASSERT_EQ(plain.exitCode, 0) << name << plain.output;
    EXPECT_EQ(plain.output.find('\x1b'), std::string::npos) << name << plain.output;
    EXPECT_NE(plain.output.find("[IP]   "), std::string::npos) << name;  // a plain line
    EXPECT_NE(plain.output.find("== IP 127.0.0.1 =="), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace qv::cli
