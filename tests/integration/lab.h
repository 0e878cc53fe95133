// The network-namespace lab that tests/hosts/with-lab.sh built around this test program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv::lab {

// A value that with-lab.sh exported (QV_LAB_...); empty when unset.
std::string Env(const char* name);

// True when this process runs in the lab's client namespace. Test addresses must never be
// probed anywhere else: from the root namespace they would leave through the default route.
bool InClientNamespace();

// Counters of the client namespace, to tell whether anything was sent.
struct SentCounters {
  uint64_t icmpOutEchos = 0;
  uint64_t udpOutDatagrams = 0;  // a DNS query would be one
};
SentCounters ReadSentCounters();

// The scripted echo responder of the lab (responder.sh), running while this object lives.
class Responder {
 public:
  explicit Responder(const std::string& script);
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;
  ~Responder();

  bool started() const { return started_; }
  int requestCount() const;  // echo requests it received since it started
  // The echo data size of each request received since it started, in order.
  std::vector<int> requestDataSizes() const;

 private:
  bool started_ = false;
  int logLinesBefore_ = 0;
};

// Router `node` ("r1".."r3") of the lab as a silent hop (silence.sh) while this object lives.
class SilentRouter {
 public:
  explicit SilentRouter(const std::string& node);
  SilentRouter(const SilentRouter&) = delete;
  SilentRouter& operator=(const SilentRouter&) = delete;
  ~SilentRouter();

  bool silent() const { return silent_; }

 private:
  std::string node_;
  bool silent_ = false;
};

}  // namespace qv::lab
