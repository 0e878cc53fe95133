#include "lab_control.h"

// clang-format off
#include <winsock2.h>  // before anything that brings windows.h and with it the old winsock.h
#include <iphlpapi.h>
// clang-format on

#include <cstdlib>
#include <fstream>
#include <vector>

#include "harness/poll.h"

namespace qv::gui::lab {
namespace {

constexpr int kRequestLimitMs = 30000;

// A request to wine-gui.sh: written as N.tmp and renamed to N.req, so that the script never
// reads half a line; it answers with N.done holding its exit status.
bool Ask(const std::string& line) {
  static int next = 0;
  const std::string dir = Env("QV_GUI_LAB_REQUESTS");
  if (dir.empty()) return false;
  const std::string base =
      dir + "\\" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++next);
  {
    std::ofstream request(base + ".tmp", std::ios::binary);
    request << line << "\n";
    if (!request) return false;
  }
  if (!MoveFileA((base + ".tmp").c_str(), (base + ".req").c_str())) return false;
  std::string status;
  WaitFor(
      [&] {
        std::ifstream done(base + ".done");
        return done && std::getline(done, status);
      },
      kRequestLimitMs);
  DeleteFileA((base + ".done").c_str());
  return status == "0";
}

}  // namespace

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The adapters as the ICMP service sees them: Wine's network service runs in the namespace of
// the Wine session, which is where the program's probes leave from. (A bind() to the address
// would not do: Wine lets a socket bind to an address the machine does not have.)
bool InsideLabClient() {
  const std::string address = Env("QV_LAB_CLI_ADDR");
  if (address.empty() || Env("QV_GUI_LAB_REQUESTS").empty()) return false;
  ULONG size = 0;
  if (GetAdaptersInfo(nullptr, &size) != ERROR_BUFFER_OVERFLOW) return false;
  std::vector<unsigned char> buffer(size);
  auto* adapters = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
  if (GetAdaptersInfo(adapters, &size) != NO_ERROR) return false;
  for (const IP_ADAPTER_INFO* adapter = adapters; adapter; adapter = adapter->Next) {
    for (const IP_ADDR_STRING* ip = &adapter->IpAddressList; ip; ip = ip->Next) {
      if (address == ip->IpAddress.String) return true;
    }
  }
  return false;
}

bool Responder(const std::string& script) { return Ask("responder " + script); }

bool Silence(const std::string& node, bool on) {
  return Ask("silence " + node + (on ? " on" : " off"));
}

int ResponderRequests() {
  std::ifstream log(Env("QV_GUI_LAB_DIR") + "\\responder.log");
  int lines = 0;
  for (std::string line; std::getline(log, line);) lines += line.rfind("request=", 0) == 0;
  return lines;
}

bool InsideChain() { return !Env("QV_CHAIN_RUN").empty(); }

bool ChainFault(const std::string& fault, bool on) {
  return Ask("fault " + fault + (on ? " on" : " off"));
}

}  // namespace qv::gui::lab
