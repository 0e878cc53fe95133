#include "cli/outputs/metrics_file.h"

#include <unistd.h>

#include <optional>

#include "cli/command_args.h"
#include "cli/outputs/metrics_text.h"
#include "cli/signal_mask.h"
#include "platform/fs.h"

namespace qv::cli {

bool WriteFileAtomically(const std::string& path, const std::string& text) {
  // The path is the system's; the file functions take GBK, which must name the same file.
  const std::optional<std::string> named = GbkPath(path);
  if (!named) return false;
  const std::string& gbk = *named;
  const size_t slash = gbk.rfind('/');  // never a GBK trail byte
  const std::string dir = slash == std::string::npos ? "" : gbk.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? gbk : gbk.substr(slash + 1);
  // A dot name: the textfile collector reads only *.prom, so it never sees the half-written.
  const std::string temp = dir + "." + name + "." + std::to_string(getpid()) + ".tmp";
  ReplaceOptions options;
  options.mode = 0644;
  return ReplaceByRename(gbk, temp, text, options);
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
  const std::string text = MetricsText(book_.Snapshot()) + book_.ExtraMetrics();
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
