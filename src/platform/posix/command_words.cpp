#include "platform/posix/command_words.h"

namespace qv {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Reads one quoted stretch starting behind its opening quote at `i` and appends its
// characters to `word`; `i` ends behind the closing quote. False when it never closes.
bool ReadQuoted(std::string_view line, size_t& i, char quote, std::string& word) {
  while (i < line.size()) {
    char c = line[i++];
    if (c == quote) return true;
    if (quote == '"' && c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
      c = line[i++];
    }
    word.push_back(c);
  }
  return false;
}

}  // namespace

std::optional<std::vector<std::string>> SplitCommandWords(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) return words;
    std::string word;
    while (i < line.size() && !IsBlank(line[i])) {
      char c = line[i++];
      if (c == '\'' || c == '"') {
        if (!ReadQuoted(line, i, c, word)) return std::nullopt;
      } else if (c == '\\' && i < line.size()) {
        word.push_back(line[i++]);
      } else {
        word.push_back(c);
      }
    }
    words.push_back(std::move(word));
  }
}

}  // namespace qv
