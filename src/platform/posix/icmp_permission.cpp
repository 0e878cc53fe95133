// Whether this process may send echo requests of each family, and what to do if not.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/icmp.h"
#include "platform/posix/icmp6_socket.h"

namespace qv {
namespace {

bool CanOpen(int type) {
  const int fd = socket(AF_INET, type, IPPROTO_ICMP);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// The ways to the permission; the ping group range serves both families.
constexpr const char* kPermissionHint =
    "\nRun as root, give the program the capability (setcap cap_net_raw+ep quorvane),\n"
    "or allow your group to send pings: sysctl net.ipv4.ping_group_range=\"0 <gid>\".";

// The kernel lists every IPv6 address it holds here; a system without IPv6 has no file or
// an empty one.
bool SystemHasIpv6() {
  std::ifstream addresses("/proc/net/if_inet6");
  std::string line;
  return addresses && std::getline(addresses, line) && !line.empty();
}

}  // namespace

std::string IcmpUnavailableReason() {
  if (CanOpen(SOCK_DGRAM) || CanOpen(SOCK_RAW)) return {};
  return std::string("cannot open an ICMP socket: ") + std::strerror(errno) + kPermissionHint;
}

std::string Icmp6UnavailableReason() {
  int error = 0;
  const bool opens = Icmp6Socket::Open(error).has_value();
  if (error == EAFNOSUPPORT || !SystemHasIpv6()) {
    return "IPv6 is not available on this system (no IPv6 addresses, or IPv6 is turned off)";
  }
  if (opens) return {};
  return std::string("cannot open an ICMPv6 socket: ") + std::strerror(error) + kPermissionHint;
}

}  // namespace qv
