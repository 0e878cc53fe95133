// The program's own rule in front of the private-profile read, shared by both editions.
#pragma once

#include <cstddef>
#include <string_view>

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

}  // namespace qv
