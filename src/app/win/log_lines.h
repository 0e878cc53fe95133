// The lines of one log box: the box's whole text in one byte buffer plus the offset of each
// line, so that an append costs only the bytes appended however long the session runs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv::app {

class LogLines {
 public:
  // Appends text exactly as an edit box would take it at its end: the first piece continues
  // the last line, every CR LF begins a new line.
  void Append(std::string_view text);
  void Clear();

  size_t LineCount() const { return text_.empty() ? 0 : starts_.size(); }
  std::string_view Line(size_t index) const;         // without its CR LF; empty when out of range
  const std::string& Text() const { return text_; }  // every line, joined by CR LF

 private:
  std::string text_;
  std::vector<size_t> starts_ = {0};  // first byte of each line; the first is always 0
};

}  // namespace qv::app
