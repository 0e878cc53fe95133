/*
 * Reads lines through a fixed 1 MiB buffer: Next scans the unread bytes between begin_ and end_
 * for LF and, when none is found, calls Fill, which moves that unread rest to the front and reads
 * more behind it.
 */
#include "report/line_source.h"

#include <cstring>

namespace qv {
namespace {
constexpr size_t kBufferLength = 1 << 20;
}

LineSource::LineSource(std::string_view path)
    : file_(OpenForReading(path, &refusal_)), buffer_(kBufferLength) {}

// Moves the unread rest to the front and reads behind it.
bool LineSource::Fill() {
  if (atEnd_ || !file_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) return true;
  const int64_t n = ReadSome(file_, buffer_.data() + end_, buffer_.size() - end_);
  if (n <= 0) {
    atEnd_ = true;
    failed_ = n < 0;
    return false;
  }
  end_ += static_cast<size_t>(n);
  return true;
}

bool LineSource::Next(std::string_view& line, LineState& state) {
  size_t scanned = begin_;
  bool tooLong = false;
  while (true) {
    const char* data = buffer_.data();
    const void* lf = std::memchr(data + scanned, '\n', end_ - scanned);
    if (lf != nullptr) {
      const size_t at = static_cast<size_t>(static_cast<const char*>(lf) - data);
      size_t length = at - begin_;
      if (length > 0 && data[begin_ + length - 1] == '\r') --length;
      line = std::string_view(data + begin_, tooLong ? 0 : length);
      state = tooLong || length > kMaxLineLength ? LineState::TooLong : LineState::Whole;
      begin_ = at + 1;
      ++lineNumber_;
      return true;
    }
    // Once more than kMaxLineLength unread bytes hold no LF, they are dropped and the rest up to
    // the next LF is skipped; the line is then returned empty as TooLong.
    if (end_ - begin_ > kMaxLineLength) {
      // Skip the rest of an over-long line without keeping it.
      tooLong = true;
      begin_ = end_;
    }
    scanned = end_;
    const size_t kept = end_ - begin_;
    if (!Fill()) {
      // A read error with nothing pending is returned once as its own ReadError line; clearing
      // failed_ makes the next call return false.
      if (end_ == begin_ && !tooLong) {
        if (!failed_) return false;
        failed_ = false;
        line = {};
        state = LineState::ReadError;
        ++lineNumber_;
        return true;
      }
      line = std::string_view(buffer_.data() + begin_, tooLong ? 0 : end_ - begin_);
      state = tooLong ? LineState::TooLong : (failed_ ? LineState::ReadError : LineState::Torn);
      failed_ = false;
      begin_ = end_;
      ++lineNumber_;
      return true;
    }
    // Scanning resumes after the bytes already searched, which Fill has moved to the front.
    scanned = begin_ + kept;
  }
}

}  // namespace qv
