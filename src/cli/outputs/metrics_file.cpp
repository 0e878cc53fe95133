#include "cli/outputs/metrics_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "cli/outputs/metrics_text.h"
#include "cli/signal_mask.h"

namespace qv::cli {

namespace {

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, const std::string& text) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // A dot name: the textfile collector reads only *.prom, so it never sees the half-written.
  const std::string temp = dir + "." + name + "." + std::to_string(getpid()) + ".tmp";
  // Made afresh, never through what sits at the name: a leftover of an earlier failure goes
  // first, and a link planted in its place makes the open fail instead of being followed.
  unlink(temp.c_str());
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // Closed whatever the write did: a full disk must not cost a descriptor per attempt.
  const bool written = WriteAll(fd, text);
  const bool closed = close(fd) == 0;
  if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return true;
}

MetricsFileWriter::MetricsFileWriter(std::string path, FiguresBook& book)
    : path_(std::move(path)), book_(book) {
  const StopSignalsBlockedHere blocked;  // the thread is born with them blocked
  thread_ = std::jthread([this](std::stop_token s) { Run(s); });
}

MetricsFileWriter::~MetricsFileWriter() {
  thread_.request_stop();
  changed_.notify_all();
}

void MetricsFileWriter::OnProbe(const ProbeUpdate&) {
  {
    std::lock_guard guard(mutex_);
    dirty_ = true;
  }
  changed_.notify_one();
}

bool MetricsFileWriter::WriteNow() {
  const std::string text = MetricsText(book_.Snapshot());
  std::lock_guard guard(writing_);
  return WriteFileAtomically(path_, text);
}

void MetricsFileWriter::Run(std::stop_token stop) {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, stop, [this] { return dirty_; });
      if (!dirty_) return;  // stopped with nothing left to write
      dirty_ = false;
    }
    WriteNow();
  }
}

}  // namespace qv::cli
