// Standard output (or error) written so that a stop is never held up by it: a reader that
// takes nothing (a full pipe, `| less` left open, a terminal on hold) makes a write wait,
// and the wait ends at a stop. From the stop on, the reader gets kStopGraceMs to take what
// comes; what it has not taken by then is dropped and counted, never waited for. SIGPIPE
// must be ignored (StopSignals does it) or blocked in the writing thread.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/wake_event.h"

namespace qv::cli {

inline constexpr std::chrono::milliseconds kStopGraceMs{300};

class OutputChannel {
 public:
  enum class Outcome {
    Written,  // all of the text
    Dropped,  // not all: the stop came and the reader did not take it in time, or the file
              // refused it (full disk, size limit); counted in droppedLength()
    Lost,     // the reader is gone for good (closed pipe, hung-up terminal); nothing more
              // is written from then on
  };

  explicit OutputChannel(int fd);
  ~OutputChannel();
  OutputChannel(const OutputChannel&) = delete;
  OutputChannel& operator=(const OutputChannel&) = delete;

  // One writer at a time; waits for the reader as long as no stop has been requested. A
  // regular file keeps whole lines only: what a full disk or a size limit cut off goes back
  // to the end of the last whole line.
  Outcome Write(std::string_view text);
  // Any thread: ends a wait now and limits every later one to the grace after this call.
  void RequestStop();

  int fd() const { return fd_; }  // as given: for questions about the terminal
  bool lost() const { return lost_.load(); }
  size_t droppedLength() const { return droppedLength_.load(); }
  // Why the first drop happened (UTF-8), empty before any.
  std::string dropReason();

 private:
  enum class Way { Plain, File, NonBlocking, Socket, Chunked };

  ssize_t WriteSome(std::string_view text);
  bool WaitUntilWritable();  // false once the stop's grace has passed
  Outcome Drop(size_t length, std::string_view reason);
  Outcome WriteToFile(std::string_view text);

  const int fd_;
  int ownFd_ = -1;  // a non-blocking description of the same pipe or terminal, when made
  Way way_ = Way::Plain;
  WakeEvent stop_;
  std::atomic<int64_t> deadlineNs_{0};  // steady clock; the stop's grace ends here (0: no stop)
  std::atomic<bool> lost_{false};
  std::atomic<size_t> droppedLength_{0};
  std::mutex reasonMutex_;
  std::string dropReason_;  // guarded by reasonMutex_
};

}  // namespace qv::cli
