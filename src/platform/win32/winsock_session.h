// Winsock for the length of a lookup: gethostbyname, getaddrinfo and inet_addr work only
// between WSAStartup and WSACleanup.
#pragma once

// winsock2.h brings windows.h and must come first.
#include <winsock2.h>

namespace qv {

class WinsockSession {
 public:
  WinsockSession() {
    WSADATA data;
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }
  WinsockSession(const WinsockSession&) = delete;
  WinsockSession& operator=(const WinsockSession&) = delete;
  ~WinsockSession() {
    if (started_) WSACleanup();
  }
  bool started() const { return started_; }

 private:
  bool started_ = false;
};

}  // namespace qv
