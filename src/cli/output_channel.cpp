#include "cli/output_channel.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/fs.h"

namespace qv::cli {
namespace {

inline constexpr std::string_view kNotTakenAtStop = "the reader did not take it at the stop";

// Where the next write lands: opened for appending (`>>`), the file's end, which the
// descriptor's own offset does not follow until its first write (and never another
// appender's); else that offset.
off_t WriteOffset(int fd) {
  struct stat info {};
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_APPEND) != 0) return ::fstat(fd, &info) == 0 ? info.st_size : -1;
  return ::lseek(fd, 0, SEEK_CUR);
}

int64_t SteadyNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// A blocking write(2) to a pipe or terminal that takes nothing cannot be cut short by a stop
// (the stop signals are blocked in every thread but their waiter), and O_NONBLOCK on the
// descriptor we were given would change it for every process sharing it (the shell's
// terminal included). So pipes and terminals are opened afresh through /proc, which gives
// this process a description of its own to make non-blocking; sockets take MSG_DONTWAIT per
// call. A regular file never waits for a reader and is written as it is.
OutputChannel::OutputChannel(int fd) : fd_(fd) {
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || S_ISBLK(info.st_mode)) return;
  if (S_ISREG(info.st_mode)) {
    way_ = Way::File;
    return;
  }
  if (S_ISSOCK(info.st_mode)) {
    way_ = Way::Socket;
    return;
  }
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  ownFd_ = ::open(self.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (ownFd_ >= 0) {
    way_ = Way::NonBlocking;
  } else if (errno == ENXIO && S_ISFIFO(info.st_mode)) {
    lost_ = true;  // a pipe without a reader
  } else {
    way_ = Way::Chunked;  // no /proc, or not ours to open: waits before every small write
  }
}

OutputChannel::~OutputChannel() {
  if (ownFd_ >= 0) ::close(ownFd_);
}

void OutputChannel::RequestStop() {
  int64_t none = 0;
  const int64_t deadline =
      SteadyNowNs() + std::chrono::duration_cast<std::chrono::nanoseconds>(kStopGraceMs).count();
  deadlineNs_.compare_exchange_strong(none, deadline);  // the first stop's grace holds
  stop_.Set();
}

std::string OutputChannel::dropReason() {
  std::lock_guard guard(reasonMutex_);
  return dropReason_;
}

OutputChannel::Outcome OutputChannel::Write(std::string_view text) {
  if (way_ == Way::File) return WriteToFile(text);
  while (!text.empty()) {
    if (lost_.load()) return Outcome::Lost;
    if (way_ == Way::Chunked && !WaitUntilWritable()) return Drop(text.size(), kNotTakenAtStop);
    const ssize_t n = WriteSome(text);
    if (n > 0) {
      text.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitUntilWritable()) return Drop(text.size(), kNotTakenAtStop);
      continue;
    }
    if (n < 0 && (errno == EPIPE || errno == EIO || errno == ECONNRESET || errno == EBADF)) {
      lost_ = true;
      return Outcome::Lost;
    }
    // A full disk or a size limit (SIGXFSZ is ignored): nothing to wait for.
    return Drop(text.size(), n < 0 ? std::strerror(errno) : "nothing was written");
  }
  return Outcome::Written;
}

// As the log files do on a full disk: the lines that fitted stay, the one that did not fit
// whole is cut back, so the next write does not run on from half a line.
OutputChannel::Outcome OutputChannel::WriteToFile(std::string_view text) {
  const off_t start = WriteOffset(fd_);
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::string reason = n < 0 ? std::strerror(errno) : "nothing was written";
      const size_t kept = WholeLinesLength(text.substr(0, done), "\n");
      if (start >= 0 && kept < done && ::ftruncate(fd_, start + static_cast<off_t>(kept)) == 0) {
        ::lseek(fd_, start + static_cast<off_t>(kept), SEEK_SET);
        done = kept;
      }
      return Drop(text.size() - done, reason);
    }
    done += static_cast<size_t>(n);
  }
  return Outcome::Written;
}

ssize_t OutputChannel::WriteSome(std::string_view text) {
  switch (way_) {
    case Way::NonBlocking:
      return ::write(ownFd_, text.data(), text.size());
    case Way::Socket:
      return ::send(fd_, text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    case Way::Chunked:
      // Once poll says writable, a pipe takes PIPE_BUF bytes without blocking.
      return ::write(fd_, text.data(), std::min<size_t>(text.size(), PIPE_BUF));
    case Way::Plain:
    case Way::File:
      break;
  }
  return ::write(fd_, text.data(), text.size());
}

// Until the descriptor takes output (or reports its end); before a stop as long as it takes,
// after one until the grace has passed.
bool OutputChannel::WaitUntilWritable() {
  const int out = ownFd_ >= 0 ? ownFd_ : fd_;
  for (;;) {
    const int64_t deadline = deadlineNs_.load();
    int timeoutMs = -1;
    if (deadline != 0) {
      const int64_t remainingNs = std::max<int64_t>(deadline - SteadyNowNs(), 0);
      timeoutMs = static_cast<int>((remainingNs + 999999) / 1000000);
    }
    pollfd fds[2] = {{out, POLLOUT, 0}, {static_cast<int>(stop_.native()), POLLIN, 0}};
    // After the stop its descriptor stays readable: only the output is waited for then.
    const int ready = ::poll(fds, deadline != 0 ? 1 : 2, timeoutMs);
    if (ready > 0 && fds[0].revents != 0) return true;
    if (ready < 0 && errno != EINTR) return false;
    if (deadline != 0 && SteadyNowNs() >= deadline) return false;
  }
}

OutputChannel::Outcome OutputChannel::Drop(size_t length, std::string_view reason) {
  droppedLength_ += length;
  std::lock_guard guard(reasonMutex_);
  if (dropReason_.empty()) dropReason_ = reason;
  return Outcome::Dropped;
}

}  // namespace qv::cli
