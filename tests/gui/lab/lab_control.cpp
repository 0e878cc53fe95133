#include "lab_control.h"

// winsock2.h first: windows.h would otherwise bring the old winsock.h.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdlib>
#include <fstream>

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

bool InsideLabClient() {
  const std::string address = Env("QV_LAB_CLI_ADDR");
  if (address.empty() || Env("QV_GUI_LAB_REQUESTS").empty()) return false;
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
  bool own = false;
  SOCKET probe = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  if (probe != INVALID_SOCKET && inet_pton(AF_INET, address.c_str(), &local.sin_addr) == 1) {
    own = bind(probe, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
  }
  if (probe != INVALID_SOCKET) closesocket(probe);
  WSACleanup();
  return own;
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

}  // namespace qv::gui::lab
