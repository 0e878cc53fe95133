#include "cli/output_channel.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <utility>

#include "platform/fs.h"
#include "support/temp_dir.h"

namespace qv::cli {
namespace {

using namespace std::chrono_literals;

struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0); }
  ~Pipe() {
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
  }
  void Fill() {
    const int flags = ::fcntl(fds[1], F_GETFL);
    ::fcntl(fds[1], F_SETFL, flags | O_NONBLOCK);
    const std::string block(4096, 'x');
    while (::write(fds[1], block.data(), block.size()) > 0) {
    }
    ::fcntl(fds[1], F_SETFL, flags);
  }
};

// Files of at most `length` bytes for this process (RLIMIT_FSIZE), SIGXFSZ ignored as the
// program does, until Restore or the end of the scope.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t length) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    previous_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = length;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() { Restore(); }

  void Restore() {
    if (std::exchange(restored_, true)) return;
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit old_{};
  sighandler_t previous_ = SIG_DFL;
  bool restored_ = false;
};

// A reader that takes nothing: the write waits until the stop, then drops what is left.
TEST(OutputChannel, AStopEndsTheWaitForAReaderThatTakesNothing) {
  Pipe pipe;
  pipe.Fill();
  OutputChannel channel(pipe.fds[1]);
  auto written = std::async(std::launch::async, [&] { return channel.Write("line\n"); });
  EXPECT_EQ(written.wait_for(50ms), std::future_status::timeout);  // it waits meanwhile
  channel.RequestStop();
  ASSERT_EQ(written.wait_for(30s), std::future_status::ready);
  EXPECT_EQ(written.get(), OutputChannel::Outcome::Dropped);
  EXPECT_EQ(channel.droppedLength(), 5u);
  EXPECT_EQ(channel.dropReason(), "the reader did not take it at the stop");
  // After the grace nothing waits any more.
  EXPECT_EQ(channel.Write("more\n"), OutputChannel::Outcome::Dropped);
  EXPECT_EQ(channel.droppedLength(), 10u);
}

// After a stop, what the reader has room for is still written.
TEST(OutputChannel, AfterAStopWhatFitsIsWritten) {
  Pipe pipe;
  OutputChannel channel(pipe.fds[1]);
  channel.RequestStop();
  EXPECT_EQ(channel.Write("stop line\n"), OutputChannel::Outcome::Written);
  char buffer[16] = {};
  EXPECT_EQ(::read(pipe.fds[0], buffer, sizeof buffer), 10);
  EXPECT_EQ(std::string(buffer), "stop line\n");
  EXPECT_EQ(channel.droppedLength(), 0u);
}

// A reader that has gone, before the channel opened or after. SIGPIPE ignored, as the
// program's stop signal handling does.
TEST(OutputChannel, AReaderThatHasGoneIsLostForGood) {
  const sighandler_t previous = ::signal(SIGPIPE, SIG_IGN);
  for (bool closedFirst : {true, false}) {
    Pipe pipe;
    if (closedFirst) ::close(std::exchange(pipe.fds[0], -1));
    OutputChannel channel(pipe.fds[1]);
    if (!closedFirst) ::close(std::exchange(pipe.fds[0], -1));
    EXPECT_EQ(channel.Write("x\n"), OutputChannel::Outcome::Lost) << closedFirst;
    EXPECT_TRUE(channel.lost());
    EXPECT_EQ(channel.Write("y\n"), OutputChannel::Outcome::Lost);
  }
  ::signal(SIGPIPE, previous);
}

// A regular file under a size limit (SIGXFSZ ignored, as the program does): the lines that
// fit stay whole, the rest is dropped and counted, and the next write starts clean.
TEST(OutputChannel, AFileKeepsWholeLinesOnly) {
  test::TempDir dir;
  const std::string path = dir.Join("out.json");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  FileSizeLimit limit(16);
  OutputChannel channel(fd);
  const auto first = channel.Write("{\"a\":1}\n{\"b\":22}\n");  // 8 + 9 bytes
  const auto second = channel.Write("{}\n");
  const auto third = channel.Write("{\"c\":3}\n");
  limit.Restore();
  ::close(fd);
  EXPECT_EQ(first, OutputChannel::Outcome::Dropped);
  EXPECT_EQ(second, OutputChannel::Outcome::Written);
  EXPECT_EQ(third, OutputChannel::Outcome::Dropped);
  EXPECT_EQ(channel.droppedLength(), 9u + 8u);
  EXPECT_EQ(channel.dropReason(), std::strerror(EFBIG));
  EXPECT_EQ(ReadWholeFile(path), "{\"a\":1}\n{}\n");
}

// Appended to (`>>`): the cut goes back to the end of the last whole line written here, not
// to the descriptor's offset, which stays at 0 until the first write: what the file held
// before stays.
TEST(OutputChannel, AnAppendedFileKeepsWhatItHeld) {
  test::TempDir dir;
  const std::string path = dir.Join("out.log");
  ASSERT_TRUE(WriteWholeFile(path, "earlier\n"));
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  FileSizeLimit limit(16);
  OutputChannel channel(fd);
  const auto first = channel.Write("one\ntwo two\n");  // 8 + 4 + 8 bytes
  limit.Restore();
  ::close(fd);
  EXPECT_EQ(first, OutputChannel::Outcome::Dropped);
  EXPECT_EQ(ReadWholeFile(path), "earlier\none\n");
}

}  // namespace
}  // namespace qv::cli
