// The private-profile file format as the Windows profile calls read and write it: sections
// and keys without case, values trimmed and unquoted on reading, CR LF lines on writing.
// A file is kept line by line, so that a write changes only the line of its key (or adds
// one) and every other line keeps its text: comments, blank lines and layout stay.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct ProfileLine {
  enum class Kind { Blank, Section, Key };
  std::string text;  // as in the file, without its line end
  Kind kind = Kind::Blank;
  std::string name;                  // of the section or key, trimmed
  std::optional<std::string> value;  // trimmed; none for a line without "=" (a comment, say)
};

using Profile = std::vector<ProfileLine>;

// A UTF-8 byte-order mark at the start is part of the first line's text but not of its
// meaning.
Profile ParseProfile(std::string_view bytes);
std::string SerializeProfile(const Profile& profile);  // every line ends in CR LF

// The stored value with its surrounding quotes removed, or none when the section, the key
// or the key's value is missing.
std::optional<std::string> LookUpValue(const Profile& profile, std::string_view section,
                                       std::string_view key);

// Sets the value: the key's line is replaced by "key=value"; a missing key goes after the
// last line of its section, a missing section (with the key) to the end of the file.
// Returns false when the stored value was already the same.
bool SetValue(Profile& profile, std::string_view section, std::string_view key,
              std::string_view value);

// Removes a pair of matching quotes (' or ") around the text.
std::string StripQuotes(std::string_view text);

}  // namespace qv
