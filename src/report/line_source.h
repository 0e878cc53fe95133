// A file read line by line in fixed memory, whatever its size: lines end in LF (a CR before
// it is dropped); an over-long line and a last line without its end are reported as such.
// Only a regular file is read (OpenForReading): never a link, a pipe or a device.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs.h"

namespace qv {

enum class LineState { Whole, TooLong, Torn, ReadError };

class LineSource {
 public:
  static constexpr size_t kMaxLineLength = 4096;

  explicit LineSource(std::string_view path);
  bool opened() const { return static_cast<bool>(file_); }
  ReadRefusal refusal() const { return refusal_; }  // why it was not opened
  // The next line (valid until the next call) and its state; false at the end.
  bool Next(std::string_view& line, LineState& state);
  uint64_t lineNumber() const { return lineNumber_; }

 private:
  bool Fill();  // false at the end of the file or on an error

  ReadRefusal refusal_ = ReadRefusal::None;
  FileHandle file_;
  std::vector<char> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool atEnd_ = false;
  bool failed_ = false;
  uint64_t lineNumber_ = 0;
};

}  // namespace qv
