#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/icmp.h"

namespace qv {
namespace {

bool CanOpen(int type) {
  const int fd = socket(AF_INET, type, IPPROTO_ICMP);
  if (fd < 0) return false;
  close(fd);
  return true;
}

}  // namespace

std::string IcmpUnavailableReason() {
  if (CanOpen(SOCK_DGRAM) || CanOpen(SOCK_RAW)) return {};
  return std::string("cannot open an ICMP socket: ") + std::strerror(errno) +
         "\nRun as root, give the program the capability (setcap cap_net_raw+ep quorvane),\n"
         "or allow your group to send pings: sysctl net.ipv4.ping_group_range=\"0 <gid>\".";
}

}  // namespace qv
