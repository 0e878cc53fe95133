// The program's own rules in front of the private-profile read and write, shared by both
// editions.
#pragma once

#include <cstddef>
#include <string_view>

#include "util/text_ops.h"

namespace qv {

// The value buffer of every settings read: at most this many bytes minus one come back.
inline constexpr size_t kIniValueBufferLength = 10240;

// Drops the leading bytes up to and including 0x20 (blanks and control characters).
inline std::string_view StripLeadingControls(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= 0x20) ++i;
  return text.substr(i);
}

// Strips file, section and key alike; false when any of them is then empty, which makes a
// read give the empty text.
inline bool StripIniNames(std::string_view& file, std::string_view& section,
                          std::string_view& key) {
  file = StripLeadingControls(file);
  section = StripLeadingControls(section);
  key = StripLeadingControls(key);
  return !file.empty() && !section.empty() && !key.empty();
}

// A write puts the texts into the file as they are: a line break in a value would end its
// line, and what follows would be read back as a key of its own ("127.0.0.1\r\nlog=1"
// stores `log`). No section, key or value with a control character is written.
inline bool IniWritable(std::string_view section, std::string_view key, std::string_view value) {
  return !HoldsControlCharacter(section) && !HoldsControlCharacter(key) &&
         !HoldsControlCharacter(value);
}

}  // namespace qv
