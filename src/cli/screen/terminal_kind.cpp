/*
 * Decides from TERM alone whether escape sequences are written.
 */
#include "cli/screen/terminal_kind.h"

#include <string_view>

namespace qv::cli {

bool TerminalTakesEscapes(const char* term) {
  return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

}  // namespace qv::cli
