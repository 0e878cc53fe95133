// The settings file as a hand-edited, odd or hostile file meets it: what is read, what a
// write keeps.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "core/settings_store.h"
#include "platform/fs.h"
#include "platform/ini.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

// A label for the trace and a way to put something other than a readable, sanely sized regular
// file at a path.
struct OddFile {
  const char* name;
  void (*make)(const std::string& path);
};

const OddFile kOddFiles[] = {
    {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
    {"a directory", [](const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0); }},
    {"a link to /dev/zero",
     [](const std::string& path) { ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); }},
    {"a file over the size limit",
     [](const std::string& path) {
       // The content is one valid section header followed by comment characters, so only its size,
       // 12 bytes past kMaxIniFileBytes, makes it unreadable.
       ASSERT_TRUE(WriteWholeFile(path, "[pingtest]\r\n" + std::string(kMaxIniFileBytes, ';')));
     }},
};

// None blocks or is read; each is named as unreadable, and no write replaces it.
TEST(SettingsFile, OnlyRegularFilesOfASaneSizeAreRead) {
  for (const OddFile& odd : kOddFiles) {
    SCOPED_TRACE(odd.name);
    // A fresh directory per entry, so no entry finds an earlier one's file at the path.
    test::TempDir temp;
    const std::string path = temp.Join("ini.ini");
    odd.make(path);
    struct stat before;
    // lstat, not stat, so a link or FIFO is recorded as itself and a replacement by a regular file
    // would show as a new inode.
    ASSERT_EQ(::lstat(path.c_str(), &before), 0);
    EXPECT_NE(IniReadProblem(path), "");
    // Getting the default "d" back shows nothing was taken from the file.
    EXPECT_EQ(IniRead(path, "pingtest", "gway_ip", "d"), "d");
    EXPECT_FALSE(IniWrite(path, "pingtest", "gway_ip", "1.2.3.4"));
    struct stat after;
    ASSERT_EQ(::lstat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, before.st_size);
  }
}

// A missing file is not a problem, so a first write can create it.
TEST(SettingsFile, AMissingOrRegularFileHasNoProblem) {
  test::TempDir temp;
  const std::string path = temp.Join("ini.ini");
  EXPECT_EQ(IniReadProblem(path), "");
  ASSERT_TRUE(WriteWholeFile(path, "[pingtest]\r\n"));
  EXPECT_EQ(IniReadProblem(path), "");
}

// A write changes its key's line, or adds one at the end of its section; every other line
// keeps its text (line ends become CR LF).
TEST(SettingsFile, AWriteKeepsEveryOtherLine) {
  test::TempDir temp;
  const std::string path = temp.Join("ini.ini");
  ASSERT_TRUE(WriteWholeFile(path,
                             "; my notes = keep\n\n[pingtest]\n  gway_ip = 10.0.0.1  \n"
                             "; gateway above\nlog=0\n\n[other]\nx = 1"));
  // GWAY_IP finds gway_ip regardless of case; the line is rewritten as key=value in the file's own
  // spelling, and its surrounding spaces are dropped.
  ASSERT_TRUE(IniWrite(path, "pingtest", "GWAY_IP", "10.0.0.2"));
  // outer_ip is new, so it goes after log=0, the last non-blank line of [pingtest], ahead of the
  // blank line.
  ASSERT_TRUE(IniWrite(path, "pingtest", "outer_ip", "h"));
  // A missing section is appended at the end, after x = 1, which then gains its CR LF.
  ASSERT_TRUE(IniWrite(path, "new", "k", "v"));
  EXPECT_EQ(ReadWholeFile(path),
            "; my notes = keep\r\n\r\n[pingtest]\r\ngway_ip=10.0.0.2\r\n; gateway above\r\n"
            "log=0\r\nouter_ip=h\r\n\r\n[other]\r\nx = 1\r\n[new]\r\nk=v\r\n");
}

TEST(SettingsFile, AWriteKeepsTheModeAndALink) {
  test::TempDir temp;
  const std::string target = temp.Join("real.ini");
  const std::string link = temp.Join("ini.ini");
  ASSERT_TRUE(WriteWholeFile(target, "[pingtest]\r\nlog=0\r\n"));
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  // A relative target, resolved against the link's own directory.
  ASSERT_EQ(::symlink("real.ini", link.c_str()), 0);
  ASSERT_TRUE(IniWrite(link, "pingtest", "log", "1"));
  struct stat info;
  ASSERT_EQ(::lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  // The mask keeps only the permission bits, dropping the file-type bits.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(ReadWholeFile(target), "[pingtest]\r\nlog=1\r\n");
}

// A planted link at the temporary file's name is not written through.
TEST(SettingsFile, APlantedTemporaryLinkIsNotFollowed) {
  test::TempDir temp;
  const std::string path = temp.Join("ini.ini");
  const std::string victim = temp.Join("victim");
  ASSERT_TRUE(WriteWholeFile(victim, "keep"));
  // The temporary name is predicted from this process's id, since IniWrite runs in this process.
  const std::string planted = path + ".tmp" + std::to_string(::getpid());
  ASSERT_EQ(::symlink(victim.c_str(), planted.c_str()), 0);
  ASSERT_TRUE(IniWrite(path, "pingtest", "log", "1"));
  EXPECT_EQ(ReadWholeFile(victim), "keep");
  EXPECT_EQ(ReadWholeFile(path), "[pingtest]\r\nlog=1\r\n");
}

TEST(SettingsFile, AByteOrderMarkDoesNotHideTheFirstSection) {
  test::TempDir temp;
  const std::string path = temp.Join("ini.ini");
  ASSERT_TRUE(WriteWholeFile(path, "\xEF\xBB\xBF[pingtest]\r\ngway_ip=10.0.0.1\r\n"));
  EXPECT_EQ(IniRead(path, "pingtest", "gway_ip", ""), "10.0.0.1");
  ASSERT_TRUE(IniWrite(path, "pingtest", "log", "1"));
  // The mark stays in front on a rewrite, and the new key joins the section it precedes.
  EXPECT_EQ(ReadWholeFile(path), "\xEF\xBB\xBF[pingtest]\r\ngway_ip=10.0.0.1\r\nlog=1\r\n");
}

// Renames onto `name` in the directory watched, since the watch began.
class RenameCounter {
 public:
  // Non-blocking, so Count drains whatever is queued and returns without waiting; IN_MOVED_TO
  // reports each rename into the directory.
  RenameCounter(const std::string& directory, std::string name) : name_(std::move(name)) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ::inotify_add_watch(fd_, directory.c_str(), IN_MOVED_TO);
  }
  ~RenameCounter() { ::close(fd_); }
  // count_ persists, so each call returns the total since construction, not since the last call.
  int Count() {
    alignas(inotify_event) char buffer[8192];
    // The loop ends when read returns -1, which it does once the queue is empty.
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if (event->len > 0 && name_ == event->name) ++count_;
        // Each record is the fixed header followed by len bytes of NUL-padded name.
        at += sizeof(inotify_event) + event->len;
      }
    }
    return count_;
  }

 private:
  std::string name_;
  int fd_ = -1;
  int count_ = 0;
};

// The load's six write-backs come in one rewrite; a load that changes nothing writes nothing.
TEST(SettingsFile, TheLoadWritesItsKeysInOneRewrite) {
  test::TempDir temp;
  const std::string path = temp.Join("ini.ini");
  ASSERT_TRUE(WriteWholeFile(path, "[pingtest]\r\ngway_ip=10.0.0.1\r\n"));
  // Created after the seeding write, so only renames made by the loads are counted.
  RenameCounter renames(temp.path(), "ini.ini");
  // Six keys are missing, and each is written with its default; a single rename shows that all six
  // went in one replacement of the file.
  LoadMainSettings(SettingsStore(path));
  EXPECT_EQ(ReadWholeFile(path),
            "[pingtest]\r\ngway_ip=10.0.0.1\r\ngway_pi_start=0\r\ngway_ou_start=0\r\n"
            "outer_pi_start=0\r\nouter_ou_start=0\r\ngway_size=32\r\nouter_size=32\r\n");
  EXPECT_EQ(renames.Count(), 1);
  // All the keys are now present, so the count staying at 1 shows this load wrote nothing.
  LoadMainSettings(SettingsStore(path));
  EXPECT_EQ(renames.Count(), 1);
}

}  // namespace
}  // namespace qv
