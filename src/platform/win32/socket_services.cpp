#include "platform/socket_services.h"

#include <winsock2.h>

namespace qv {

SocketServices::SocketServices() {
  WSADATA data;
  ready_ = WSAStartup(MAKEWORD(1, 1), &data) == 0;
}

// Every successful WSAStartup needs its own WSACleanup; a failed one none.
SocketServices::~SocketServices() {
  if (ready_) WSACleanup();
}

}  // namespace qv
