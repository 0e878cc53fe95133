// Redraws a full-screen picture without flicker: of each new frame only the lines that differ
// from the last one are written, each in place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv::cli {

class ScreenDiff {
 public:
  // `frame`: the whole screen, lines separated by "\n". Returns what to write: the changed
  // lines, each after a cursor move and followed by an erase to its end, and an erase below
  // the last line when the frame got shorter. The first frame, and a frame after a change
  // of the terminal's width, clear the screen and write everything.
  std::string Update(std::string_view frame, int columns);

 private:
  std::vector<std::string> lines_;
  int columns_ = -1;
};

}  // namespace qv::cli
