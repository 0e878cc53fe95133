#include "platform/win32/echo_threads.h"

namespace qv {

EchoThreads& EchoPool() {
  static EchoThreads* threads = new EchoThreads;  // outlives every echo thread
  return *threads;
}

}  // namespace qv
