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
  // The fake writes its mark first and then sleeps; waiting must outlast the sleep, so the
  // mark of a second fake started behind it is there too once both calls have returned.
  const std::string line = test::Quoted(program_) + " --mark " + test::Quoted(mark_);
  ASSERT_TRUE(RunProgram(line + " --sleep 300 --exit 3", true, kShowHidden));
  EXPECT_TRUE(FileExists(mark_));
  ASSERT_TRUE(RemoveFile(mark_));
  ASSERT_TRUE(RunProgram(line, true));
  EXPECT_TRUE(FileExists(mark_));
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
