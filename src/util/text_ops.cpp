#include "util/text_ops.h"

#include <algorithm>

#include "util/gbk_bytes.h"

namespace qv {
namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The second byte of a double-byte character may lie in the letter range (81 41, 81 61); it is
// compared exactly, or two different characters would match when case is ignored. Matching
// bytes keep text and sought in step, so the sought text alone tells which bytes are second.
bool MatchesAt(std::string_view text, size_t at, std::string_view sought, bool ignoreCase) {
  bool secondByte = false;
  for (size_t k = 0; k < sought.size(); ++k) {
    char a = text[at + k];
    char b = sought[k];
    bool fold = ignoreCase && !secondByte;
    if (fold ? FoldAscii(a) != FoldAscii(b) : a != b) return false;
    secondByte = !secondByte && BeginsDoubleByteUnit(b);
  }
  return true;
}

// Offset of the first match at or behind `from` that ends within the first `limit` bytes.
// Characters are counted from `scanStart`, a character start at or before `from`, so a start
// inside a double-byte character still never yields a match on its second byte. A caller that
// searches again passes the start of its last match there: each byte is then walked about
// once, however many matches the text holds. A lead byte in the last place of the text ends
// the scan.
size_t FindFrom(std::string_view text, std::string_view sought, size_t scanStart, size_t from,
                size_t limit, bool ignoreCase) {
  if (sought.size() > limit) return std::string_view::npos;
  size_t lastStart = limit - sought.size();
  for (size_t i = scanStart; i <= lastStart;) {
    if (BeginsDoubleByteUnit(text[i]) && i + 1 >= text.size()) break;
    if (i >= from && MatchesAt(text, i, sought, ignoreCase)) return i;
    i += BeginsDoubleByteUnit(text[i]) ? 2 : 1;
  }
  return std::string_view::npos;
}

bool IsIdeographicSpace(std::string_view text, size_t i) {
  return i + 1 < text.size() && static_cast<unsigned char>(text[i]) == 0xA1 &&
         static_cast<unsigned char>(text[i + 1]) == 0xA1;
}

}  // namespace

int32_t TextLength(std::string_view text) { return static_cast<int32_t>(text.size()); }

int32_t FindText(std::string_view text, std::string_view sought, int32_t start, bool ignoreCase) {
  size_t from = start < 1 ? 0 : static_cast<size_t>(start) - 1;
  if (from >= text.size()) return -1;
  if (sought.empty()) return 1;
  size_t at = FindFrom(text, sought, 0, from, text.size(), ignoreCase);
  return at == std::string_view::npos ? -1 : static_cast<int32_t>(at) + 1;
}

int32_t FindTextReverse(std::string_view text, std::string_view sought, std::optional<int32_t> end,
                        bool ignoreCase) {
  int64_t endPos = end.value_or(static_cast<int32_t>(text.size()) + 1);
  if (endPos <= 1) return -1;
  size_t limit = std::min<size_t>(text.size(), static_cast<size_t>(endPos) - 1);
  // An empty sought text behaves as in FindText: it is found when there is anything to search
  // (an end past an empty text leaves nothing).
  if (limit == 0) return -1;
  if (sought.empty()) return 1;
  int32_t last = -1;
  size_t scanStart = 0;
  size_t from = 0;
  while (true) {
    size_t at = FindFrom(text, sought, scanStart, from, limit, ignoreCase);
    if (at == std::string_view::npos) return last;
    last = static_cast<int32_t>(at) + 1;
    scanStart = at;
    from = at + (BeginsDoubleByteUnit(text[at]) ? 2 : 1);
  }
}

std::string LeftText(std::string_view text, int32_t n) {
  if (n <= 0) return {};
  return std::string(text.substr(0, static_cast<size_t>(n)));
}

std::string RightText(std::string_view text, int32_t n) {
  if (n <= 0) return {};
  size_t count = std::min(text.size(), static_cast<size_t>(n));
  return std::string(text.substr(text.size() - count));
}

std::string MidText(std::string_view text, int32_t start, int32_t n) {
  if (start < 1 || static_cast<size_t>(start) > text.size() || n <= 0) return {};
  return std::string(text.substr(static_cast<size_t>(start) - 1, static_cast<size_t>(n)));
}

std::string ReplaceAll(std::string_view text, std::string_view sought, std::string_view replacement,
                       bool caseSensitive) {
  if (sought.empty()) return std::string(text);
  std::string out;
  size_t copied = 0;
  size_t scanStart = 0;
  size_t from = 0;
  while (true) {
    size_t at = FindFrom(text, sought, scanStart, from, text.size(), !caseSensitive);
    if (at == std::string_view::npos) break;
    out.append(text.substr(copied, at - copied));
    out.append(replacement);
    scanStart = at;
    copied = from = at + sought.size();
  }
  out.append(text.substr(copied));
  return out;
}

std::vector<std::string> SplitText(std::string_view text, std::string_view separator,
                                   size_t maxCount) {
  std::vector<std::string> parts;
  if (text.empty() || maxCount == 0) return parts;
  if (separator.empty()) {
    parts.emplace_back(text);
    return parts;
  }
  size_t scanStart = 0;
  size_t from = 0;
  while (parts.size() < maxCount) {
    size_t at = FindFrom(text, separator, scanStart, from, text.size(), false);
    if (at == std::string_view::npos) break;
    parts.emplace_back(text.substr(from, at - from));
    scanStart = at;
    from = at + separator.size();
  }
  if (from < text.size() && parts.size() < maxCount) parts.emplace_back(text.substr(from));
  return parts;
}

std::string TrimText(std::string_view text) {
  // Walk by characters so that a trailing A1 A1 is only taken for a blank when it really is
  // one character, not the second byte of one character and the lead byte of the next.
  size_t first = std::string_view::npos;
  size_t end = 0;
  size_t i = 0;
  while (i < text.size()) {
    size_t width = IsIdeographicSpace(text, i) ? 2 : (BeginsDoubleByteUnit(text[i]) ? 2 : 1);
    width = std::min(width, text.size() - i);
    bool blank = text[i] == ' ' || IsIdeographicSpace(text, i);
    if (!blank) {
      if (first == std::string_view::npos) first = i;
      end = i + width;
    }
    i += width;
  }
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, end - first));
}

bool HoldsControlCharacter(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

std::string BlankText(int32_t n) { return n < 1 ? std::string() : std::string(n, ' '); }

std::string Concat(std::initializer_list<std::string_view> texts) {
  std::string out;
  for (std::string_view t : texts) out.append(t);
  return out;
}

std::string PadToWidth(std::string_view text, int32_t width, bool padLeft, bool padRight) {
  const int32_t p = width - TextLength(text);
  if (p <= 0) return std::string(text);
  int32_t left = 0;
  if (padLeft && padRight) {
    left = p / 2;
  } else if (padLeft) {
    left = p;
  }
  const int32_t right = padRight ? p - left : 0;
  return BlankText(left) + std::string(text) + BlankText(right);
}

}  // namespace qv
