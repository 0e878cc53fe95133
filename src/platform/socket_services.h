// The system's socket services, started for as long as an object lives.
#pragma once

namespace qv {

// Windows needs Winsock started (version 1.1 here) before a name lookup or an address text;
// elsewhere there is nothing to start and it is always ready.
class SocketServices {
 public:
  SocketServices();
  ~SocketServices();
  SocketServices(const SocketServices&) = delete;
  SocketServices& operator=(const SocketServices&) = delete;

  bool ready() const { return ready_; }

 private:
  bool ready_ = false;
};

}  // namespace qv
