/*
 * Keeps the previous frame's lines and the terminal width. Update returns cursor-positioned
 * rewrites of only the rows that changed, and the caller writes that text as is.
 */
#include "cli/screen/screen_diff.h"

namespace qv::cli {
namespace {

std::vector<std::string> SplitLines(std::string_view frame) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Each "\n" ends a line; a trailing "\n" adds no empty last line, while text after the last "\n"
  // forms one.
  for (size_t end; (end = frame.find('\n', start)) != std::string_view::npos; start = end + 1) {
    lines.emplace_back(frame.substr(start, end - start));
  }
  if (start < frame.size()) lines.emplace_back(frame.substr(start));
  return lines;
}

// Terminal rows are 1-based, so row 0 moves to row 1, column 1.
std::string MoveTo(size_t row) { return "\x1b[" + std::to_string(row + 1) + ";1H"; }

}  // namespace

std::string ScreenDiff::Update(std::string_view frame, int columns) {
  std::vector<std::string> lines = SplitLines(frame);
  std::string out;
  if (columns != columns_) {
    out = "\x1b[H\x1b[J";  // wrapped lines of the old width are no longer where we think
    lines_.clear();
    columns_ = columns;
  }
  for (size_t row = 0; row < lines.size(); ++row) {
    // Rows past the old frame's length always get written.
    if (row < lines_.size() && lines_[row] == lines[row]) continue;
    out += MoveTo(row) + lines[row] + "\x1b[K";
  }
  // Erases from the first row past the new frame down to the screen's end.
  if (lines.size() < lines_.size()) out += MoveTo(lines.size()) + "\x1b[J";
  lines_ = std::move(lines);
  return out;
}

}  // namespace qv::cli
