#include "platform/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>

#include "platform/fs.h"
#include "platform/process.h"
#include "support/fake_program.h"
#include "support/temp_dir.h"
#include "util/conversions.h"

namespace qv {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Whether a process of that id still exists (a collected child does not).
bool Alive(const std::string& pidText) { return ::kill(TextToInt(pidText), 0) == 0; }

TEST(ChildProcess, OutputGoesIntoTheFile) {
  test::TempDir dir;
  ChildProcess child;
  const std::string out = dir.Join("out.txt");
  ASSERT_TRUE(
      child.Start({test::FakeProgramPath(), "--text", "a\r\nb", "--exit", "4"}, dir.path(), out));
  ASSERT_TRUE(child.Wait(seconds(20)));
  EXPECT_EQ(child.exitCode(), 4);
  EXPECT_EQ(ReadWholeFile(out), "a\r\nb");
}

TEST(ChildProcess, RunsInItsDirectoryFromARelativePath) {
  test::TempDir dir;
  ASSERT_TRUE(MakeDirectory(dir.Join("sub")));
  ASSERT_TRUE(WriteWholeFile(dir.Join("sub/script.txt"), "from sub"));
  // The program path and the output path mean what they mean here, the input file is read
  // from the program's directory.
  const std::string relativeFake = std::filesystem::relative(test::FakeProgramPath()).string();
  ChildProcess child;
  ASSERT_TRUE(
      child.Start({relativeFake, "--output", "script.txt"}, dir.Join("sub"), dir.Join("out.txt")));
  ASSERT_TRUE(child.Wait(seconds(20)));
  EXPECT_EQ(ReadWholeFile(dir.Join("out.txt")), "from sub");
}

TEST(ChildProcess, TerminateEndsASleeper) {
  test::TempDir dir;
  ChildProcess child;
  const std::string mark = dir.Join("pid");
  ASSERT_TRUE(child.Start({test::FakeProgramPath(), "--mark", mark, "--sleep", "60000"}, dir.path(),
                          dir.Join("out.txt")));
  EXPECT_FALSE(child.Wait(milliseconds(50)));
  while (ReadWholeFile(mark).empty()) ASSERT_FALSE(child.Wait(milliseconds(10)));
  child.Terminate();
  EXPECT_FALSE(child.running());
  EXPECT_EQ(child.exitCode(), 128 + SIGTERM);
  EXPECT_FALSE(Alive(ReadWholeFile(mark)));
}

TEST(ChildProcess, DestructionStopsIt) {
  test::TempDir dir;
  const std::string mark = dir.Join("pid");
  {
    ChildProcess child;
    ASSERT_TRUE(child.Start({test::FakeProgramPath(), "--mark", mark, "--sleep", "60000"},
                            dir.path(), dir.Join("out.txt")));
    while (ReadWholeFile(mark).empty()) ASSERT_FALSE(child.Wait(milliseconds(10)));
  }
  EXPECT_FALSE(Alive(ReadWholeFile(mark)));
}

TEST(ChildProcess, StartFailures) {
  test::TempDir dir;
  ChildProcess child;
  EXPECT_FALSE(child.Start({dir.Join("missing")}, dir.path(), dir.Join("out.txt")));
  EXPECT_FALSE(child.Start({}, dir.path(), dir.Join("out.txt")));
  EXPECT_FALSE(child.Start({test::FakeProgramPath()}, dir.Join("no-such-dir"), dir.Join("o")));
  EXPECT_FALSE(child.running());
  EXPECT_FALSE(child.exitCode().has_value());
}

// RunProgram passes the words through without a shell: a ; or > in the line is an argument
// for the program (which the fake refuses), not a second command or a redirection.
TEST(RunProgramPosix, NoShellSeesTheLine) {
  test::TempDir dir;
  const std::string touched = dir.Join("touched");
  ASSERT_TRUE(RunProgram(test::Quoted(test::FakeProgramPath()) + " ; touch " + touched, true));
  ASSERT_TRUE(RunProgram(test::Quoted(test::FakeProgramPath()) + " > " + touched, true));
  EXPECT_FALSE(FileExists(touched));
  EXPECT_FALSE(RunProgram("\"unclosed", true));
}

}  // namespace
}  // namespace qv
