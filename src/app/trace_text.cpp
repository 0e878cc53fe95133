/*
 * Joins the trace window's hop lines into the one text that gets copied.
 */
#include "app/trace_text.h"

namespace qv::app {

std::string JoinTraceLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    // An empty list gives an empty text; one line gives that line alone.
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  return text;
}

}  // namespace qv::app
