// Text operations on GBK byte strings. Lengths and positions are bytes, positions are
// 1-based, and a double-byte character (lead byte >= 0x80 plus the byte after it) is one unit
// when searching: no match ever starts on its second byte. "Not found" is -1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

int32_t TextLength(std::string_view text);

// A start below 1 counts as 1. An empty sought text gives 1 when the searched part is
// non-empty, -1 otherwise. ignoreCase folds only the ASCII letters, never the second byte of a
// double-byte character.
int32_t FindText(std::string_view text, std::string_view sought, int32_t start = 1,
                 bool ignoreCase = false);

// Position of the last match lying wholly within the first end - 1 bytes; without an end
// the whole text is searched.
int32_t FindTextReverse(std::string_view text, std::string_view sought,
                        std::optional<int32_t> end = std::nullopt, bool ignoreCase = false);

std::string LeftText(std::string_view text, int32_t n);
std::string RightText(std::string_view text, int32_t n);
std::string MidText(std::string_view text, int32_t start, int32_t n);

// Left to right; the scan goes on behind each replacement, so replacements never overlap.
std::string ReplaceAll(std::string_view text, std::string_view sought, std::string_view replacement,
                       bool caseSensitive = true);

// Each separator closes one (possibly empty) element; a non-empty rest is one more element.
// At most the first `maxCount` elements are made; the text behind them is not looked at.
std::vector<std::string> SplitText(std::string_view text, std::string_view separator,
                                   size_t maxCount = SIZE_MAX);

// Removes spaces and ideographic spaces (A1 A1) from both ends.
std::string TrimText(std::string_view text);

// True when a byte is a C0 control character (below 0x20) or DEL. GBK never uses these bytes
// inside a double-byte character, so a byte test finds them in any GBK text.
bool HoldsControlCharacter(std::string_view text);

std::string BlankText(int32_t n);

// Blanks on the chosen sides up to `width` bytes; with both sides the odd blank goes right.
std::string PadToWidth(std::string_view text, int32_t width, bool padLeft, bool padRight);

std::string Concat(std::initializer_list<std::string_view> texts);

}  // namespace qv
