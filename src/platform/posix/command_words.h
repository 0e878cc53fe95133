// A command line taken apart into words the way a POSIX shell splits words, without any of a
// shell's other work: no variables, globs, redirections, pipes or command separators.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Blanks (space, tab, line ends) separate words. Inside '...' every character is itself;
// inside "..." a backslash escapes only " and \; elsewhere a backslash escapes the next
// character. Quotes join with what touches them ("a"b is one word ab) and "" is an empty word.
// No value when a quote is left open. Works on UTF-8 (or any ASCII-safe) text: a GBK second
// byte may be a backslash or a quote, so convert GBK first.
std::optional<std::vector<std::string>> SplitCommandWords(std::string_view line);

}  // namespace qv
