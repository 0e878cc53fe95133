// A file that cannot grow (full disk, size limit): every write is whole or absent.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "core/session.h"
#include "core/session_fixture.h"
#include "platform/fs.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

// Caps the size of files this process writes; SIGXFSZ ignored so a write just fails.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    previous_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, previous_);
  }

 private:
  rlimit old_{};
  sighandler_t previous_ = SIG_DFL;
};

TEST(FullDisk, ALineThatDoesNotFitIsNotWrittenAtAll) {
  test::TempDir temp;
  const std::string path = temp.Join("1.流水记录.txt");
  {
    FileSizeLimit limit(20);
    FileHandle file = OpenRewrite(path);
    ASSERT_TRUE(file);
    EXPECT_TRUE(AppendLine(file, "0123456789"));   // 12 bytes
    EXPECT_FALSE(AppendLine(file, "abcdefghij"));  // would end at 24
    EXPECT_TRUE(AppendLine(file, "ab"));           // the next line starts clean
    EXPECT_FALSE(WriteText(file, "xyzxyz"));
  }
  EXPECT_EQ(ReadWholeFile(path), "0123456789\r\nab\r\n");
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The flow file fills up mid-session: it keeps whole lines only, and the view hears of it once.
TEST(FullDisk, ASessionKeepsWholeLinesAndWarnsOnce) {
  test::TempDir temp;
  test::RecordingView view;
  test::ScriptedNetwork net;
  SessionServices services = net.services(temp.path());
  services.probeLimit = 12;
  SessionSettings settings;
  settings.gatewayAddress = "gw";
  settings.outerAddress = "ww";
  settings.logging = true;
  std::string directory;
  {
    FileSizeLimit limit(300);  // the result files fit, about eight flow lines do
    Session session(view, services);
    ASSERT_EQ(session.Start(settings), StartResult::Started);
    session.WaitForWorkers();
    session.Stop();
    directory = session.logDirectory();
  }
  EXPECT_EQ(view.loggingFailures.load(), 1);
  const std::string flow = ReadWholeFile(JoinPath(JoinPath(directory, "IP"), "1.流水记录.txt"));
  ASSERT_GE(flow.size(), 2u);
  EXPECT_EQ(flow.substr(flow.size() - 2), "\r\n");
  const std::vector<std::string> lines = Lines(flow);
  EXPECT_LT(lines.size(), 13u);
  EXPECT_EQ(lines.front(), "开始进行测试...");
  // Probe lines, then maybe the stop line if it still fitted; nothing torn.
  const size_t probeLines = lines.back() == "停止网络测试。" ? lines.size() - 1 : lines.size();
  for (size_t i = 1; i < probeLines; ++i) {
    EXPECT_EQ(lines[i], "2020-03-05 09:07:03    响应时间：1ms") << i;
  }
}

}  // namespace
}  // namespace qv
