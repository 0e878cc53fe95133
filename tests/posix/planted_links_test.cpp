// Links planted where the program writes (it often runs as root) redirect nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/log_files.h"
#include "core/session.h"
#include "core/session_fixture.h"
#include "platform/fs.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

TEST(PlantedLinks, ALinkAtALogFileIsNotWrittenThrough) {
  test::TempDir temp;
  const std::string victim = temp.Join("victim");
  ASSERT_TRUE(WriteWholeFile(victim, "keep"));
  const std::string path = temp.Join("flow.txt");  // ASCII: the same name on disk
  ASSERT_EQ(::symlink(victim.c_str(), path.c_str()), 0);
  FileHandle file = OpenRewrite(path);
  EXPECT_FALSE(file);
  EXPECT_FALSE(AppendLine(file, "line"));
  EXPECT_EQ(ReadWholeFile(victim), "keep");
}

// What a reader of the logs must never open: a FIFO (the open would wait for a writer), a
// link to a device that never ends, a link out of the folder, a device itself.
TEST(PlantedLinks, ReadingOpensNoPipeDeviceOrLink) {
  test::TempDir temp;
  ASSERT_EQ(::mkfifo(temp.Join("fifo").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("/dev/zero", temp.Join("zero").c_str()), 0);
  ASSERT_TRUE(WriteWholeFile(temp.Join("outside"), "secret\r\n"));
  ASSERT_EQ(::symlink(temp.Join("outside").c_str(), temp.Join("inside").c_str()), 0);
  const struct {
    std::string path;
    ReadRefusal refusal;
  } cases[] = {
      {temp.Join("fifo"), ReadRefusal::NotRegular},
      {temp.Join("zero"), ReadRefusal::Link},
      {temp.Join("inside"), ReadRefusal::Link},
      {"/dev/zero", ReadRefusal::NotRegular},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ReadRefusal refusal = ReadRefusal::None;
    EXPECT_FALSE(OpenForReading(c.path, &refusal));
    EXPECT_EQ(refusal, c.refusal);
  }
  EXPECT_EQ(ReadFileStart(temp.Join("inside"), 100), "");
  EXPECT_EQ(ReadFileStart(temp.Join("fifo"), 100), "");
  EXPECT_EQ(InspectPath(temp.Join("fifo")).kind, PathKind::Other);
  EXPECT_EQ(InspectPath("/dev/null").kind, PathKind::Other);
  EXPECT_TRUE(InspectPath(temp.Join("inside")).link);
  EXPECT_EQ(InspectPath(temp.Join("inside")).kind, PathKind::RegularFile);
}

SessionSettings LoggingStart() {
  SessionSettings s;
  s.gatewayAddress = "gw";
  s.outerAddress = "ww";
  s.logging = true;
  return s;
}

// The session directory's name (from the fixture's clock) is taken by a link: the session
// takes the next second's directory and writes nothing through the link.
TEST(PlantedLinks, ASessionDirectoryThatIsALinkIsNotUsed) {
  test::TempDir temp;
  const std::filesystem::path elsewhere = temp.fsPath() / "elsewhere";
  const std::filesystem::path log = temp.fsPath() / "program" / "log";
  std::filesystem::create_directories(elsewhere);
  std::filesystem::create_directories(log);
  std::filesystem::create_directory_symlink(elsewhere, log / "20200305090703");
  test::RecordingView view;
  test::ScriptedNetwork net;
  SessionServices services = net.services(temp.Join("program"));
  services.probeLimit = 1;
  Session session(view, services);
  ASSERT_EQ(session.Start(LoggingStart()), StartResult::Started);
  session.WaitForWorkers();
  session.Stop();
  EXPECT_EQ(session.logDirectory(), (log / "20200305090704").string());
  EXPECT_EQ(view.loggingFailures.load(), 0);
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
  EXPECT_TRUE(std::filesystem::is_symlink(log / "20200305090703"));
}

// A target folder that is a link inside the session directory: that target writes none.
TEST(PlantedLinks, ATargetFolderThatIsALinkIsNotUsed) {
  test::TempDir temp;
  const std::filesystem::path elsewhere = temp.fsPath() / "elsewhere";
  std::filesystem::create_directories(elsewhere);
  LogSet logs;
  logs.directory = temp.Join("session");
  ASSERT_TRUE(MakeDirectory(logs.directory));
  std::filesystem::create_directory_symlink(elsewhere, temp.fsPath() / "session" / "IP");
  EXPECT_FALSE(OpenTargetLogs(logs, ProbeTarget::Gateway, LogKind::ResultAndFlow));
  EXPECT_FALSE(logs.Of(ProbeTarget::Gateway).flow);
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
  EXPECT_TRUE(OpenTargetLogs(logs, ProbeTarget::Outer, LogKind::ResultAndFlow));
  EXPECT_TRUE(std::filesystem::exists(temp.fsPath() / "session" / u8"外网" / u8"1.流水记录.txt"));
}

}  // namespace
}  // namespace qv
