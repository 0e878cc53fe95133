// `quorvane report` as a user runs it: where the file goes, what it prints, its exit codes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "report/report_files.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

// Terminal output and file names are UTF-8; plain literals here are GBK.
std::string Utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
};

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// `prefix` runs before quorvane (e.g. prlimit).
Outcome RunReport(const test::TempDir& dir, std::vector<std::string> args,
                  std::vector<std::string> prefix = {}) {
  args.insert(args.begin(), {QV_BINARY, "report"});
  args.insert(args.begin(), prefix.begin(), prefix.end());
  test::ChildProcess child(args, dir.path() + "/stdout", dir.path() + "/stderr");
  Outcome o;
  o.code = child.wait(std::chrono::seconds(60));
  o.out = Slurp(dir.fsPath() / "stdout");
  o.err = Slurp(dir.fsPath() / "stderr");
  return o;
}

TEST(ReportCommand, WritesBesideTheLogDirectoryAndSaysWhere) {
  test::TempDir dir;
  const std::string session = dir.path() + "/20200913000000";
  test::WriteFlowFile(session, "IP", test::FlowText(test::Steady(1'600'000'000, 10, 2)));
  test::WriteFlowFile(session, "外网", test::FlowText(test::Steady(1'600'000'000, 10, 30)));
  Outcome o = RunReport(dir, {session});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, dir.path() + Utf8(u8"/20200913000000-报告.html\n"));
  EXPECT_TRUE(std::filesystem::exists(dir.fsPath() / u8"20200913000000-报告.html"));
  o = RunReport(dir, {session + "/", "-o", dir.path() + "/r.html"});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, dir.path() + "/r.html\n");
  o = RunReport(dir, {session, "--output=" + dir.path() + "/r.html"});
  EXPECT_EQ(o.out, dir.path() + "/r(2).html\n");
}

TEST(ReportCommand, ExitCodes) {
  test::TempDir dir;
  Outcome o = RunReport(dir, {dir.path()});
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.err.find(Utf8(u8"不是测试会话的日志目录")), std::string::npos) << o.err;
  EXPECT_EQ(o.out, "");
  o = RunReport(dir, {});
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.err.find("which log directory?"), std::string::npos) << o.err;
  for (const char* threshold : {"0", "2147483648", "-1", "5x"}) {
    o = RunReport(dir, {"--threshold", threshold, dir.path()});
    EXPECT_EQ(o.code, 2);
    EXPECT_EQ(o.err,
              "quorvane report: option '--threshold' needs a whole number of milliseconds, 1 or "
              "more\nTry 'quorvane report --help' for more information.\n");
  }
  const std::string session = dir.path() + "/s";
  test::WriteFlowFile(session, "IP", test::FlowText(test::Steady(1'600'000'000, 3, 2)));
  o = RunReport(dir, {session, "-o", dir.path() + "/missing/r.html"});
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.err.find(Utf8(u8"无法创建报告文件")), std::string::npos) << o.err;
  o = RunReport(dir, {"--help"});
  EXPECT_EQ(o.code, 0);
  EXPECT_NE(o.out.find(Utf8(u8"LOGDIR-报告.html")), std::string::npos) << o.out;
}

// The session ran with the outer host's threshold at 300 ms: its 400 ms replies were high
// ping. The report reads that from the ini.ini beside the log folder; --threshold overrides.
TEST(ReportCommand, UsesTheSessionsThresholdsFromBesideTheLogFolder) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.fsPath() / "log");
  const std::string session = dir.path() + "/log/20200913000000";
  auto outer = test::Steady(1'600'000'000, 60, 30);
  for (int s = 20; s < 30; ++s) outer[s].latencyMs = 400;
  test::WriteFlowFile(session, "IP", test::FlowText(test::Steady(1'600'000'000, 60, 2)));
  test::WriteFlowFile(session, "外网", test::FlowText(outer));
  const auto spells = [](const std::string& page) {
    const std::string cell = Utf8(u8"<td class=\"l\">高ping</td>");
    size_t n = 0;
    for (size_t at = page.find(cell); at != std::string::npos; at = page.find(cell, at + 1)) ++n;
    return n;
  };
  struct Case {
    const char* ini;  // nullptr: no settings file
    std::vector<std::string> args;
    size_t spells;
    std::string thresholdLine;
  } cases[] = {
      {nullptr, {}, 0, Utf8(u8"高ping阈值：IP 500ms，外网 500ms（默认）")},
      {"[pingtest]\r\ngway_pi_time=200\r\nouter_pi_time=300\r\n",
       {},
       1,
       Utf8(u8"高ping阈值：IP 200ms，外网 300ms（来自 ") + dir.path() + Utf8(u8"/ini.ini）")},
      {"[pingtest]\r\nouter_pi_time=300\r\n",
       {"--threshold", "450"},
       0,
       Utf8(u8"高ping阈值：IP 450ms，外网 450ms（来自 --threshold）")},
      // The range of a session's --threshold, which is any value a stored one can have.
      {nullptr,
       {"--threshold", "2147483647"},
       0,
       Utf8(u8"高ping阈值：IP 2147483647ms，外网 2147483647ms（来自 --threshold）")},
      {nullptr,
       {"--threshold=350"},
       1,
       Utf8(u8"高ping阈值：IP 350ms，外网 350ms（来自 --threshold）")},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    std::filesystem::remove(dir.fsPath() / "ini.ini");
    if (c.ini != nullptr) std::ofstream(dir.fsPath() / "ini.ini", std::ios::binary) << c.ini;
    const std::string output = dir.path() + "/r" + std::to_string(n++) + ".html";
    std::vector<std::string> args = {session, "-o", output};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome o = RunReport(dir, args);
    ASSERT_EQ(o.code, 0) << o.err;
    const std::string page = Slurp(output);
    EXPECT_EQ(spells(page), c.spells);
    EXPECT_NE(page.find("<p class=\"meta\" id=\"threshold\">" + c.thresholdLine + "</p>"),
              std::string::npos)
        << page.substr(0, 2000);
  }
}

// The outer host's flow file is not a file the session wrote: a FIFO (which would hold the
// report for ever), a link to /dev/zero (which never ends), a link to a file elsewhere, a
// target folder that is a link. None is opened or followed: the page is written from the
// gateway's file and says why the outer host has no data.
TEST(ReportCommand, ReadsOnlyRegularFlowFilesInsideTheLogDirectory) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    void (*plant)(const fs::path& outerFolder, const fs::path& elsewhere);
    std::u8string_view said;
  } cases[] = {
      {"a FIFO",
       [](const fs::path& folder, const fs::path&) {
         fs::create_directories(folder);
         ASSERT_EQ(::mkfifo((folder / u8"1.流水记录.txt").c_str(), 0644), 0);
       },
       u8"不是普通文件（是文件夹、管道或设备），不读取"},
      {"a link to /dev/zero",
       [](const fs::path& folder, const fs::path&) {
         fs::create_directories(folder);
         fs::create_symlink("/dev/zero", folder / u8"1.流水记录.txt");
       },
       u8"是符号链接，不跟随读取"},
      {"a link to a file elsewhere",
       [](const fs::path& folder, const fs::path& elsewhere) {
         fs::create_directories(folder);
         fs::create_symlink(elsewhere / u8"1.流水记录.txt", folder / u8"1.流水记录.txt");
       },
       u8"是符号链接，不跟随读取"},
      {"a target folder that is a link",
       [](const fs::path& folder, const fs::path& elsewhere) {
         fs::create_directory_symlink(elsewhere, folder);
       },
       u8"所在的文件夹是符号链接（或不是文件夹），不读取"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string session = dir.path() + "/20200913000000";
    test::WriteFlowFile(session, "IP", test::FlowText(test::Steady(1'600'000'000, 10, 2)));
    // Seven outer probes elsewhere: a page that counts them has read what it must not.
    fs::create_directory(dir.fsPath() / "elsewhere");
    ASSERT_TRUE(WriteWholeFile(dir.Join("elsewhere") + "/1.流水记录.txt",
                               test::FlowText(test::Steady(1'600'000'000, 7, 30))));
    c.plant(dir.fsPath() / "20200913000000" / u8"外网", dir.fsPath() / "elsewhere");
    const Outcome o = RunReport(dir, {session, "-o", dir.path() + "/r.html"});
    EXPECT_EQ(o.code, 0) << o.err;
    const std::string page = Slurp(dir.fsPath() / "r.html");
    if (page.empty()) continue;
    EXPECT_NE(page.find(Utf8(u8"外网探测 0 次")), std::string::npos);
    EXPECT_NE(page.find(session + Utf8(u8"/外网/1.流水记录.txt ") + Utf8(c.said) +
                        Utf8(u8"，这一目标没有数据")),
              std::string::npos)
        << page.substr(std::min(page.find("id=\"problems\""), page.size()), 1000);
  }
}

// With no flow file that may be read the directory is no session's (exit 2), and the message
// says what stands there.
TEST(ReportCommand, ADirectoryWhoseOnlyFlowFileIsAFifoIsNoSession) {
  test::TempDir dir;
  const std::string session = dir.path() + "/20200913000000";
  std::filesystem::create_directories(dir.fsPath() / "20200913000000" / "IP");
  ASSERT_EQ(::mkfifo((session + Utf8(u8"/IP/1.流水记录.txt")).c_str(), 0644), 0);
  const Outcome o = RunReport(dir, {session});
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.err.find(session + Utf8(u8"/IP/1.流水记录.txt 不是普通文件")), std::string::npos)
      << o.err;
  EXPECT_EQ(o.out, "");
}

// -o names where the page goes: a directory means the default name inside it; what is not a
// regular file (a device, a FIFO, a link) is refused and nothing is made beside it; a
// regular file stays and the page takes a numbered name.
TEST(ReportCommand, AnOutputDirectoryTakesThePageAndAnythingButAFileIsRefused) {
  namespace fs = std::filesystem;
  test::TempDir dir;
  const std::string session = dir.path() + "/20200913000000";
  test::WriteFlowFile(session, "IP", test::FlowText(test::Steady(1'600'000'000, 10, 2)));
  fs::create_directory(dir.fsPath() / "out");
  Outcome o = RunReport(dir, {session, "-o", dir.path() + "/out"});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, dir.path() + Utf8(u8"/out/20200913000000-报告.html\n"));
  o = RunReport(dir, {session, "-o", dir.path() + "/out/"});
  EXPECT_EQ(o.out, dir.path() + Utf8(u8"/out/20200913000000-报告(2).html\n"));
  EXPECT_FALSE(fs::exists(dir.fsPath() / "out(2)"));

  ASSERT_EQ(::mkfifo(dir.Join("fifo").c_str(), 0644), 0);
  ASSERT_TRUE(WriteWholeFile(dir.Join("victim.html"), "mine"));
  fs::create_symlink(dir.fsPath() / "victim.html", dir.fsPath() / "link.html");
  std::vector<std::string> refused = {"fifo", "link.html"};
  // A character device, as /dev/null is, made where the test may remove it (root only).
  if (::mknod(dir.Join("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    refused.push_back("null");
  }
  for (const std::string& name : refused) {
    SCOPED_TRACE(name);
    o = RunReport(dir, {session, "-o", dir.Join(name)});
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.err.find(Utf8(u8"报告不写到 ") + dir.Join(name)), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
  }
  for (const auto& entry : fs::directory_iterator(dir.fsPath())) {
    EXPECT_EQ(entry.path().filename().string().find("(2)"), std::string::npos) << entry.path();
  }
  EXPECT_EQ(Slurp(dir.fsPath() / "victim.html"), "mine");
}

// Under a file size limit the page does not fit: the command says so (exit 1) and leaves no
// cut-off page that would pass for a whole one, instead of dying of SIGXFSZ midway.
TEST(ReportCommand, AFileSizeLimitLeavesNoTornPage) {
  test::TempDir dir;
  const std::string session = dir.path() + "/20200913000000";
  test::WriteFlowFile(session, "IP", test::FlowText(test::Steady(1'600'000'000, 10, 2)));
  const Outcome o =
      RunReport(dir, {session, "-o", dir.path() + "/r.html"}, {"/usr/bin/prlimit", "--fsize=4096"});
  EXPECT_EQ(o.code, 1) << o.err;
  EXPECT_NE(o.err.find(Utf8(u8"报告未能写完")), std::string::npos) << o.err;
  EXPECT_FALSE(std::filesystem::exists(dir.fsPath() / "r.html"));
}

}  // namespace
}  // namespace qv
