// Settings files in the Windows private-profile format ([section], key=value, CR LF).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

// Leading bytes up to 0x20 are stripped from file, section and key; if any is then empty
// the result is empty (the default is not applied). Otherwise the stored value, or the
// default when the file, section or key is missing. At most 10,239 bytes are returned.
std::string IniRead(std::string_view file, std::string_view section, std::string_view key,
                    std::string_view defaultValue);

// Creates the file and the section when missing. Never replaces a file it cannot read.
// Refuses (false, the file untouched) a section, key or value holding a control character.
bool IniWrite(std::string_view file, std::string_view section, std::string_view key,
              std::string_view value);

// The same as IniWrite for each pair in turn, where the platform can in one rewrite: a
// refused pair is left out, the others are written, and the result is false.
using IniValues = std::vector<std::pair<std::string, std::string>>;
bool IniWriteAll(std::string_view file, std::string_view section, const IniValues& values);

// Largest settings file read; a larger one counts as unreadable.
inline constexpr size_t kMaxIniFileBytes = 1 << 20;

// Empty when the file can be read or does not exist; otherwise why it cannot be read
// (no permission, not a regular file, too large; under Windows also not GBK text, which the
// system's profile functions would not write back unchanged), in English. Reads of such a
// file give the defaults and writes leave it as it is.
std::string IniReadProblem(std::string_view file);

}  // namespace qv
