// Settings files in the Windows private-profile format ([section], key=value, CR LF).
#pragma once

#include <string>
#include <string_view>

namespace qv {

// Leading bytes up to 0x20 are stripped from file, section and key; if any is then empty
// the result is empty (the default is not applied). Otherwise the stored value, or the
// default when the file, section or key is missing. At most 10,239 bytes are returned.
std::string IniRead(std::string_view file, std::string_view section, std::string_view key,
                    std::string_view defaultValue);

// Creates the file and the section when missing.
bool IniWrite(std::string_view file, std::string_view section, std::string_view key,
              std::string_view value);

}  // namespace qv
