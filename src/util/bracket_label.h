// Gateway list labels look like "[adapter name]192.168.1.1".
#pragma once

#include <string>
#include <string_view>

namespace qv {

// Returns the name between the first "[" and the first "]" and stores everything behind
// the first "]" in `address`.
std::string SplitBracketLabel(std::string_view label, std::string& address);

}  // namespace qv
