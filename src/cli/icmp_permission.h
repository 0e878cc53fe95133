// Whether this process may send ICMP echo requests at all.
#pragma once

#include <string>

namespace qv::cli {

// Empty when an ICMP datagram socket or a raw socket can be opened; otherwise a message
// that says why not and what to do about it (UTF-8).
std::string IcmpPermissionProblem();

}  // namespace qv::cli
