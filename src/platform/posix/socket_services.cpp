#include "platform/socket_services.h"

namespace qv {

// POSIX sockets need no start-up.
SocketServices::SocketServices() : ready_(true) {}

SocketServices::~SocketServices() = default;

}  // namespace qv
