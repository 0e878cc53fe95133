// `quorvane trace` where nothing is sent: its help and its refusals.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

// Exit status and the bytes the child wrote to stdout and stderr, as RunQuorvane collects them.
struct Outcome {
  int exitCode;
  std::string out, err;
};

// Reads the file in binary mode, so control or multibyte bytes in the child's output reach the
// comparisons unchanged.
std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Starts the binary named by QV_BINARY with these arguments and sends its streams to files in a
// fresh temporary directory. It then waits up to ten seconds and reads both files while the
// directory is still in scope.
Outcome RunQuorvane(std::vector<std::string> args) {
  test::TempDir dir;
  // The program path goes first so that it is the child's argv[0].
  args.insert(args.begin(), QV_BINARY);
  const auto out = dir.fsPath() / "stdout", err = dir.fsPath() / "stderr";
  test::ChildProcess child(args, out.string(), err.string());
  const int code = child.wait(std::chrono::seconds(10));
  return {code, Slurp(out), Slurp(err)};
}

TEST(TraceCommand, IsListedAndHasItsOwnHelp) {
  const Outcome main = RunQuorvane({"--help"});
  EXPECT_NE(main.out.find("\n  trace              trace the route to a host\n"), std::string::npos);
  const Outcome help = RunQuorvane({"trace", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  // rfind at position 0 matches only when the usage line opens the help text.
  EXPECT_EQ(help.out.rfind("Usage: quorvane trace [--size N] [--dir DIR] HOST\n", 0), 0u);
  // A u8 literal fixes these bytes as UTF-8 whatever the compiler's narrow character set is, and
  // the cast lets std::string::find search for them.
  const std::u8string timeout = u8"reads \"*\" and \"超时\"";  // the terminal gets UTF-8
  EXPECT_NE(help.out.find(reinterpret_cast<const char*>(timeout.c_str())), std::string::npos);
  EXPECT_EQ(help.err, "");
}

// Every bad command line must exit with 2, write nothing to stdout, and write one error line plus
// the help hint to stderr. Control bytes in the arguments come back in caret form, with ESC as ^[
// and BEL as ^G.
TEST(TraceCommand, ABadCommandLineExitsTwoAndSendsNothing) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> table{
      {{"trace"}, "which host? (quorvane trace HOST)"},
      {{"trace", "--size", "many", "127.0.0.1"}, "not a number: many"},
      {{"trace", "127.0.0.1", "--size"}, "option '--size' needs a number"},
      {{"trace", "--ttl", "3", "127.0.0.1"}, "unrecognized option '--ttl'"},
      {{"trace", "127.0.0.1", "127.0.0.2"}, "one host only: 127.0.0.2"},
      // What comes from the command line reaches the terminal with its controls shown.
      {{"trace", "far.test", "\x1b[2Jx"}, "one host only: ^[[2Jx"},
      {{"trace", "--\x1b]0;t\x07", "far.test"}, "unrecognized option '--^[]0;t^G'"},
      {{"trace", "--size", "\x1b[2J", "far.test"}, "not a number: ^[[2J"},
      {{"trace", "far.test", "--dir"}, "option '--dir' needs a directory"},
      {{"trace", "--dir", "/tmp/\xF0\x9F\x98\x80", "far.test"},
       "invalid value '/tmp/\xF0\x9F\x98\x80' for --dir: a directory whose name GBK can write"},
  };
  for (const auto& [args, error] : table) {
    const Outcome bad = RunQuorvane(args);
    EXPECT_EQ(bad.exitCode, 2) << error;
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err,
              "quorvane trace: " + error + "\nTry 'quorvane trace --help' for more information.\n");
  }
}

}  // namespace
}  // namespace qv
