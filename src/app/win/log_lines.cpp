#include "app/win/log_lines.h"

namespace qv::app {

void LogLines::Append(std::string_view text) {
  size_t base = text_.size();
  // A CR of the old text's end and an LF at the start of the new one make a line break too.
  bool joinsBreak = base > 0 && text_.back() == '\r' && !text.empty() && text.front() == '\n';
  text_.append(text);
  if (joinsBreak) starts_.push_back(base + 1);
  for (size_t at = text.find("\r\n"); at != std::string_view::npos;
       at = text.find("\r\n", at + 2)) {
    starts_.push_back(base + at + 2);
  }
}

void LogLines::Clear() {
  text_.clear();
  text_.shrink_to_fit();
  starts_.assign(1, 0);
  starts_.shrink_to_fit();
}

std::string_view LogLines::Line(size_t index) const {
  if (index >= LineCount()) return {};
  size_t begin = starts_[index];
  size_t end = index + 1 < starts_.size() ? starts_[index + 1] - 2 : text_.size();
  return std::string_view(text_).substr(begin, end - begin);
}

}  // namespace qv::app
