/*
 * Backs the lab helpers with the lab's environment variables and kernel files. Responder and
 * SilentRouter run shell scripts from QV_LAB_HOSTS_DIR through std::system for as long as the
 * object lives, and switch them off again in their destructors. Responder records how many
 * responder.log lines exist when it is built, so requestCount and requestDataSizes see only
 * requests made since then. The sent counters are read from /proc/net/snmp. InClientNamespace
 * compares this process's network namespace with the lab's by device and inode.
 */
#include "integration/lab.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace qv::lab {

namespace {

// Counts lines with getline, so a file that cannot be opened gives 0 and a missing log reads as
// empty.
int LineCount(const std::string& path) {
  std::ifstream file(path);
  int count = 0;
  for (std::string line; std::getline(file, line);) ++count;
  return count;
}

std::string ResponderLog() { return Env("QV_LAB_DIR") + "/responder.log"; }

int RunResponderScript(const std::string& argument) {
  // The argument is passed as one single-quoted shell word, and the destructor passes "stop" in
  // the same way.
  const std::string command = "\"" + Env("QV_LAB_HOSTS_DIR") + "/responder.sh\" '" + argument + "'";
  return std::system(command.c_str());
}

// The value under `name` in the /proc/net/snmp table of `protocol` ("Icmp:", "Udp:"), whose
// header line and value line follow each other.
uint64_t SnmpValue(const std::string& protocol, const std::string& name) {
  std::ifstream file("/proc/net/snmp");
  std::string header, values;
  // Reads lines in pairs, a header line of field names followed by the value line with the same
  // protocol prefix.
  while (std::getline(file, header) && std::getline(file, values)) {
    if (header.rfind(protocol, 0) != 0) continue;
    std::istringstream names(header), numbers(values);
    std::string field, number;
    // Reads names and numbers in step, so the n-th field name is paired with the n-th value.
    while (names >> field && numbers >> number) {
      if (field == name) return std::stoull(number);
    }
  }
  // An absent protocol or field gives 0, the same as a counter that never moved.
  return 0;
}

}  // namespace

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool InClientNamespace() {
  const std::string client = Env("QV_LAB_CLI");
  struct stat mine {
  }, lab{};
  // When QV_LAB_CLI is unset this is false without looking at either path. Otherwise, equal device
  // and inode mean both paths name the same namespace.
  return !client.empty() && stat("/proc/self/ns/net", &mine) == 0 &&
         stat(("/run/netns/" + client).c_str(), &lab) == 0 && mine.st_dev == lab.st_dev &&
         mine.st_ino == lab.st_ino;
}

SentCounters ReadSentCounters() {
  return {SnmpValue("Icmp:", "OutEchos"), SnmpValue("Udp:", "OutDatagrams")};
}

Responder::Responder(const std::string& script) {
  // Must be read before the script starts, so that counts of lines logged from here on begin at
  // zero.
  logLinesBefore_ = LineCount(ResponderLog());
  // Only an exit status of 0 counts as started, and the tests assert this before probing.
  started_ = RunResponderScript(script) == 0;
}

// Runs "stop" even when starting failed.
Responder::~Responder() { RunResponderScript("stop"); }

// The responder logs one line per request, so the growth in line count is the number of requests
// since construction.
int Responder::requestCount() const { return LineCount(ResponderLog()) - logLinesBefore_; }

// Each log line holds " bytes=N " (responder.sh shows one).
std::vector<int> Responder::requestDataSizes() const {
  std::ifstream file(ResponderLog());
  std::vector<int> sizes;
  int skipped = 0;
  for (std::string line; std::getline(file, line);) {
    // skipped counts every line read, so the first logLinesBefore_ lines are passed over.
    if (skipped++ < logLinesBefore_) continue;
    const size_t at = line.find(" bytes=");
    // Adding 7 steps past " bytes=" to the number. A line without that field gives -1, so the
    // vector still holds one entry per line.
    sizes.push_back(at == std::string::npos ? -1 : std::atoi(line.c_str() + at + 7));
  }
  return sizes;
}

namespace {

int RunSilence(const std::string& node, const char* how) {
  const std::string command = "\"" + Env("QV_LAB_HOSTS_DIR") + "/silence.sh\" " + node + " " + how;
  return std::system(command.c_str());
}

}  // namespace

SilentRouter::SilentRouter(const std::string& node) : node_(node) {
  // Records whether "on" succeeded, so that the destructor runs "off" only in that case.
  silent_ = RunSilence(node_, "on") == 0;
}

SilentRouter::~SilentRouter() {
  if (silent_) RunSilence(node_, "off");
}

}  // namespace qv::lab
