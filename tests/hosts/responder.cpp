// responder SCRIPT: a scripted ICMP echo host for the network-namespace test lab.
//
// Run it in a namespace whose kernel ignores echo requests (net.ipv4.icmp_echo_ignore_all=1);
// responder.sh does that in the lab's rsp namespace. SCRIPT is a comma-separated list of
// actions; the n-th echo request that arrives (counting from 1, whatever its id or sequence
// number) gets the n-th action, and the list starts over after the last one:
//   <ms>     reply after that many milliseconds (0: at once)
//   drop     no answer
//   errT/C   an ICMP error of type T, code C from this host, quoting the request
//   badsum   a reply at once with a wrong checksum
//   dup      two replies at once
// It prints "ready" on stdout once it listens, and one line per request on stderr:
//   request=N seq=S id=I from=A bytes=B ttl=T action=X     (bytes: the echo data)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#ifndef ICMP_FILTER  // from <linux/icmp.h>, which clashes with the glibc headers
#define ICMP_FILTER 1
#endif

namespace {

struct Outgoing {
  sockaddr_in to;
  std::vector<uint8_t> icmp;
};

uint16_t Checksum(const uint8_t* bytes, size_t length) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 1 < length; i += 2) sum += uint32_t(bytes[i] << 8 | bytes[i + 1]);
  if (length & 1) sum += uint32_t(bytes[length - 1] << 8);
  while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
  return htons(uint16_t(~sum));
}

int64_t NowNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::vector<std::string> ParseScript(const char* text) {
  std::vector<std::string> actions;
  std::stringstream stream(text);
  for (std::string action; std::getline(stream, action, ',');) actions.push_back(action);
  if (actions.empty()) actions.push_back("0");
  return actions;
}

// The answer to `request` (its IP packet) under `action`, with its send time; nothing for drop.
// `packet` is the whole IP packet; errors quote its IP header and first 8 ICMP bytes.
std::vector<std::pair<int64_t, Outgoing>> Answer(const std::string& action, const sockaddr_in& from,
                                                 const uint8_t* packet, size_t headerLength,
                                                 size_t length, int64_t now) {
  if (action == "drop") return {};
  Outgoing out{from, std::vector<uint8_t>(packet + headerLength, packet + length)};
  int64_t delayMs = 0;
  if (action.rfind("err", 0) == 0) {
    int type = 3, code = 0;
    std::sscanf(action.c_str(), "err%d/%d", &type, &code);
    out.icmp.assign(8, 0);
    out.icmp[0] = uint8_t(type);
    out.icmp[1] = uint8_t(code);
    out.icmp.insert(out.icmp.end(), packet, packet + headerLength + 8);
  } else {
    out.icmp[0] = 0;  // echo reply: same id, sequence number and data
    if (action != "badsum" && action != "dup") delayMs = std::atoll(action.c_str());
  }
  out.icmp[2] = out.icmp[3] = 0;
  const uint16_t sum = Checksum(out.icmp.data(), out.icmp.size());
  std::memcpy(&out.icmp[2], &sum, 2);
  if (action == "badsum") out.icmp[2] ^= 0x5a;
  std::vector<std::pair<int64_t, Outgoing>> answers;
  if (action == "dup") answers.emplace_back(now, out);
  answers.emplace_back(now + delayMs * 1000000, std::move(out));
  return answers;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> script = ParseScript(argc > 1 ? argv[1] : "0");
  const int fd = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);  // a copy of every ICMP packet
  if (fd < 0) {
    std::perror("responder: socket");
    return 1;
  }
  const uint32_t blocked = ~(1u << 8);  // echo requests only
  setsockopt(fd, SOL_RAW, ICMP_FILTER, &blocked, sizeof blocked);
  std::printf("ready\n");
  std::fflush(stdout);

  std::multimap<int64_t, Outgoing> due;  // send time (CLOCK_MONOTONIC ns) -> packet
  for (uint64_t received = 0;;) {
    const int64_t wait = due.empty() ? -1 : std::max<int64_t>(0, due.begin()->first - NowNs());
    const timespec ts{time_t(wait / 1000000000), long(wait % 1000000000)};
    pollfd p{fd, POLLIN, 0};
    ppoll(&p, 1, wait < 0 ? nullptr : &ts, nullptr);  // ns resolution, unlike poll()
    for (const int64_t now = NowNs(); !due.empty() && due.begin()->first <= now;) {
      const Outgoing& out = due.begin()->second;
      sendto(fd, out.icmp.data(), out.icmp.size(), 0, reinterpret_cast<const sockaddr*>(&out.to),
             sizeof out.to);
      due.erase(due.begin());
    }
    if (!(p.revents & POLLIN)) continue;

    uint8_t packet[65536];
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t length = recvfrom(fd, packet, sizeof packet, MSG_DONTWAIT,
                                    reinterpret_cast<sockaddr*>(&from), &fromLength);
    const int64_t arrival = NowNs();
    if (length < 28) continue;
    const size_t headerLength = (packet[0] & 15) * 4u;
    const uint8_t* icmp = packet + headerLength;
    const size_t icmpLength = size_t(length) - headerLength;
    if (icmpLength < 8 || icmp[0] != 8 || Checksum(icmp, icmpLength) != 0) continue;
    const std::string& action = script[received++ % script.size()];
    std::fprintf(stderr, "request=%llu seq=%u id=%u from=%s bytes=%zu ttl=%u action=%s\n",
                 static_cast<unsigned long long>(received), unsigned(icmp[6] << 8 | icmp[7]),
                 unsigned(icmp[4] << 8 | icmp[5]), inet_ntoa(from.sin_addr), icmpLength - 8,
                 unsigned(packet[8]), action.c_str());
    for (auto& [when, out] : Answer(action, from, packet, headerLength, size_t(length), arrival)) {
      due.emplace(when, std::move(out));
    }
  }
}
