// RunProgram with the fake program of the tests, natively and under Wine.
#include "platform/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/fs.h"
#include "support/fake_program.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

// The fake copied into a directory whose name has a blank, so that quoting matters.
class RunProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    directory_ = dir_.Join("with blank");
    ASSERT_TRUE(MakeDirectory(directory_));
    program_ = JoinPath(directory_, QV_FAKE_PROGRAM_NAME);
    std::filesystem::copy_file(test::FakeProgramPath(), program_);
    mark_ = JoinPath(directory_, "mark.txt");
  }

  test::TempDir dir_;
  std::string directory_;
  std::string program_;
  std::string mark_;
};

TEST_F(RunProgramTest, WaitsForTheEnd) {
  // The fake sleeps before it writes its last file: only a wait for its end finds the file.
  const std::string done = JoinPath(directory_, "done.txt");
  ASSERT_TRUE(
      RunProgram(test::Quoted(program_) + " --sleep 300 --exit 3 --done " + test::Quoted(done),
                 true, kShowHidden));
  EXPECT_EQ(ReadWholeFile(done), "done");
  ASSERT_TRUE(RemoveFile(done));
  ASSERT_TRUE(RunProgram(test::Quoted(program_) + " --sleep 100 --done " + test::Quoted(done),
                         true));  // shown normally
  EXPECT_EQ(ReadWholeFile(done), "done");
}

TEST_F(RunProgramTest, ReturnsWithoutWaiting) {
  ASSERT_TRUE(RunProgram(test::Quoted(program_) + " --mark " + test::Quoted(mark_), false));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!FileExists(mark_) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(FileExists(mark_));
}

TEST_F(RunProgramTest, MissingProgramIsFalse) {
  EXPECT_FALSE(RunProgram(test::Quoted(JoinPath(directory_, "missing.exe")), true, kShowHidden));
  EXPECT_FALSE(RunProgram(test::Quoted(JoinPath(directory_, "missing.exe")), false));
  EXPECT_FALSE(RunProgram("", true));
}

}  // namespace
}  // namespace qv
