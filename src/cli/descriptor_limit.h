// Open files a session needs at most: per worker an ICMP socket, a wake event and a lookup's,
// eight log files, the terminal's and the signal machinery's. Too low a limit makes every
// probe fail with no other sign.
#pragma once

#include <string>

namespace qv::cli {

inline constexpr unsigned kDescriptorsWanted = 64;

// Raises the soft limit on open files towards kDescriptorsWanted (as far as the hard limit
// allows). Empty when that many may be open; otherwise a warning that says so (UTF-8).
std::string EnsureDescriptors();

}  // namespace qv::cli
