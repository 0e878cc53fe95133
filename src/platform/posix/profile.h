// The private-profile file format as the Windows profile calls read and write it: sections
// and keys without case, values trimmed and unquoted on reading, CR LF lines on writing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct ProfileKey {
  std::string name;
  std::optional<std::string> value;  // none for a line without "=" (a comment, say)
};

struct ProfileSection {
  std::string name;  // empty for the lines in front of the first section header
  std::vector<ProfileKey> keys;
};

using Profile = std::vector<ProfileSection>;

Profile ParseProfile(std::string_view bytes);
std::string SerializeProfile(const Profile& profile);

// The stored value with its surrounding quotes removed, or none when the section, the key
// or the key's value is missing.
std::optional<std::string> LookUpValue(const Profile& profile, std::string_view section,
                                       std::string_view key);

// Sets the value, creating the section at the end and the key at the end of its section.
// Returns false when the stored value was already the same.
bool SetValue(Profile& profile, std::string_view section, std::string_view key,
              std::string_view value);

// Removes a pair of matching quotes (' or ") around the text.
std::string StripQuotes(std::string_view text);

}  // namespace qv
