// A name lookup against a DNS server that never answers ends as soon as the stop comes. The
// server is a UDP socket in a network namespace of the test's own, named by a resolv.conf
// bound over the real one in a mount namespace of its own: nothing leaves the machine.
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "platform/resolve.h"
#include "platform/wake_event.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

enum ChildResult { kCancelled = 0, kAnswered = 1, kNoQuerySeen = 2, kNoLab = 77 };

bool BindOver(const std::string& file, const char* target, const std::string& text) {
  std::ofstream(file) << text;
  return ::mount(file.c_str(), target, nullptr, MS_BIND, nullptr) == 0;
}

bool LoopbackUp() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  ifreq request{};
  std::strcpy(request.ifr_name, "lo");
  bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  request.ifr_flags |= IFF_UP;
  up = up && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  ::close(fd);
  return up;
}

// In the child: the silent server, then a lookup that a stop ends after 200 ms.
int LookUpAgainstASilentServer(const test::TempDir& temp) {
  if (::unshare(CLONE_NEWNS | CLONE_NEWNET) != 0) return kNoLab;
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return kNoLab;
  // A lookup left alone would wait 30 s for this server.
  if (!BindOver(temp.Join("resolv.conf"), "/etc/resolv.conf",
                "nameserver 127.0.0.1\noptions timeout:30 attempts:1\n") ||
      !BindOver(temp.Join("nsswitch.conf"), "/etc/nsswitch.conf", "hosts: files dns\n") ||
      !LoopbackUp()) {
    return kNoLab;
  }
  const int server = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(53);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return kNoLab;

  WakeEvent stop;
  std::thread stopper([&stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop.Set();
  });
  const auto answer = ResolveIPv4("silent.lab.test", &stop);
  stopper.join();
  pollfd query{server, POLLIN, 0};
  if (::poll(&query, 1, 0) != 1) return kNoQuerySeen;
  return answer ? kAnswered : kCancelled;
}

TEST(ResolveIPv4, AStopEndsALookupThatGetsNoAnswer) {
  test::TempDir temp;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(20);  // a lookup that the stop did not end is killed long before its 30 s
    ::_exit(LookUpAgainstASilentServer(temp));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the lookup did not end at the stop";
  if (WEXITSTATUS(status) == kNoLab) GTEST_SKIP() << "needs root for namespaces";
  EXPECT_EQ(WEXITSTATUS(status), kCancelled);
}

}  // namespace
}  // namespace qv
