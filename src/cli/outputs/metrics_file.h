// --metrics-file: the metrics text for node_exporter's textfile collector, rewritten after
// every probe by a thread of its own, so that a slow disk never holds up a probe. A reader
// always finds a whole file: each version is written beside it and renamed over it.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "cli/target_figures.h"

namespace qv::cli {

// Writes `text` to `path` through a temporary file in the same directory and a rename.
// False (and `path` untouched) when either step fails.
bool WriteFileAtomically(const std::string& path, const std::string& text);

class MetricsFileWriter : public ProbeListener {
 public:
  // `book` must outlive the writer and sit before it in the probe feed.
  MetricsFileWriter(std::string path, FiguresBook& book);
  ~MetricsFileWriter() override;  // ends the thread; pending changes are written first

  void OnProbe(const ProbeUpdate&) override;
  // Writes the current figures now, on the caller's thread; false when it failed.
  bool WriteNow();

 private:
  void Run(std::stop_token stop);

  const std::string path_;
  FiguresBook& book_;
  std::mutex mutex_;
  std::mutex writing_;  // one writer of the temporary file at a time
  std::condition_variable_any changed_;
  bool dirty_ = false;  // guarded by mutex_
  std::jthread thread_;
};

}  // namespace qv::cli
