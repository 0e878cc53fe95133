// What the terminal can draw, by its TERM.
#pragma once

namespace qv::cli {

// Whether the terminal named `term` (TERM; null when unset) takes the escape sequences of the
// live screen and of colours: not a "dumb" one (Emacs' shell buffer, some CI logs), nor one
// that names no kind at all.
bool TerminalTakesEscapes(const char* term);

}  // namespace qv::cli
