// The installed program's behaviour where no probe is sent: help, bad options, refusals.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

struct Outcome {
  int exitCode;
  std::string out, err;
};

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Outcome RunQuorvane(const test::TempDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), QV_BINARY);
  const auto out = dir.fsPath() / "stdout", err = dir.fsPath() / "stderr";
  test::ChildProcess child(args, out.string(), err.string());
  const int code = child.wait(std::chrono::seconds(10));
  return {code, Slurp(out), Slurp(err)};
}

TEST(CommandLine, HelpAndVersionExitZero) {
  test::TempDir dir;
  const Outcome help = RunQuorvane(dir, {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("Usage: quorvane [OPTION]...\n", 0), 0u);
  EXPECT_NE(help.out.find("--gateway ADDR"), std::string::npos);
  EXPECT_EQ(help.err, "");
  const Outcome version = RunQuorvane(dir, {"-V"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out.rfind("quorvane ", 0), 0u);
}

TEST(CommandLine, ABadOptionIsNamedAndExitsTwo) {
  test::TempDir dir;
  const Outcome bad = RunQuorvane(dir, {"--dir", dir.path(), "--frobnicate"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err,
            "quorvane: unrecognized option '--frobnicate'\n"
            "Try 'quorvane --help' for more information.\n");
  EXPECT_FALSE(std::filesystem::exists(dir.fsPath() / "ini.ini"));
}

TEST(CommandLine, AMissingDirectoryIsRefused) {
  test::TempDir dir;
  const Outcome missing = RunQuorvane(dir, {"--dir", (dir.fsPath() / "nope").string()});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_EQ(missing.err, "quorvane: no such directory: " + (dir.fsPath() / "nope").string() + "\n");
}

// Without a gateway address nothing starts: no log directory, no probe.
TEST(CommandLine, AnEmptyGatewayRefusesToStart) {
  test::TempDir dir;
  const Outcome refused = RunQuorvane(dir, {"--dir", dir.path(), "--log", "--gateway", "  "});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_EQ(refused.err,
            "quorvane: \xE5\xB1\x80\xE5\x9F\x9F\xE7\xBD\x91\xE7\xBD\x91\xE5\x85\xB3\xE4\xB8\x8D"
            "\xE8\x83\xBD\xE4\xB8\xBA\xE7\xA9\xBA\xEF\xBC\x81 (give one with --gateway ADDR)\n");
  EXPECT_FALSE(std::filesystem::exists(dir.fsPath() / "log"));
}

// A settings file that cannot be read is named and left alone; nothing starts.
TEST(CommandLine, AnUnreadableSettingsFileRefusesToStart) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.fsPath() / "ini.ini");
  const Outcome refused = RunQuorvane(dir, {"--dir", dir.path(), "--gateway", "127.0.0.1"});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_EQ(refused.err, "quorvane: cannot read the settings file " + dir.path() +
                             "/ini.ini: not a regular file\n");
  EXPECT_TRUE(std::filesystem::is_directory(dir.fsPath() / "ini.ini"));
  EXPECT_FALSE(std::filesystem::exists(dir.fsPath() / "log"));
}

// An address is stored in ini.ini as given: one with a line break would add a key there that
// the next run obeys. It is refused before anything is written, and shown as it is. Every
// address is loopback, so that the run the refusal prevents would send nowhere else.
TEST(CommandLine, AnAddressWithAControlCharacterIsRefusedAndNotStored) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"-o", "127.0.0.1", "-g", "127.0.0.1\r\nlog=1"},
       "invalid value '127.0.0.1^M^Jlog=1' for --gateway: an address without control characters"},
      {{"-g", "127.0.0.1", "--outer=127.0.0.1\nlog=1"},
       "invalid value '127.0.0.1^Jlog=1' for --outer: a host name or address without control "
       "characters"},
      {{"-o", "127.0.0.1", "--gateway", "127.0.0.1\x1b[2J"},
       "invalid value '127.0.0.1^[[2J' for --gateway: an address without control characters"},
  };
  const std::string stored = "[pingtest]\r\ngway_ip=127.0.0.2\r\nlog=0\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    for (const bool fileBefore : {false, true}) {
      test::TempDir dir;
      const auto ini = dir.fsPath() / "ini.ini";
      if (fileBefore) std::ofstream(ini, std::ios::binary) << stored;
      std::vector<std::string> args = {"--dir", dir.path(), "-c", "1", "--no-log", "--plain"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      const Outcome refused = RunQuorvane(dir, args);
      EXPECT_EQ(refused.exitCode, 2);
      EXPECT_EQ(refused.out, "");
      EXPECT_EQ(refused.err,
                "quorvane: " + c.error + "\nTry 'quorvane --help' for more information.\n");
      if (fileBefore) {
        EXPECT_EQ(Slurp(ini), stored);
      } else {
        EXPECT_FALSE(std::filesystem::exists(ini));
      }
      EXPECT_FALSE(std::filesystem::exists(dir.fsPath() / "log"));
    }
  }
}

// Control characters of an argument reach the terminal visible, not obeyed.
TEST(CommandLine, ControlCharactersAreShownNotObeyed) {
  test::TempDir dir;
  const Outcome missing = RunQuorvane(dir, {"--dir", "/nope\x1b[2J\x07"});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_EQ(missing.err, "quorvane: no such directory: /nope^[[2J^G\n");
}

}  // namespace
}  // namespace qv
