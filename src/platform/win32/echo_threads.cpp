/*
 * Holds the process's one echo pool and runs a job there until it is done or cancelled.
 */
#include "platform/win32/echo_threads.h"

#include "platform/wake_event.h"

namespace qv {

EchoThreads& EchoPool() {
  static EchoThreads* threads = new EchoThreads;  // outlives every echo thread
  return *threads;
}

bool RunUntilDone(std::shared_ptr<EchoWork> job, const WakeEvent* cancel) {
  const HANDLE waits[2] = {job->done(), cancel ? HANDLE(cancel->native()) : nullptr};
  EchoPool().Run(std::move(job));
  // Without a cancel only the done event is waited on; the result is true only when done fired.
  return WaitForMultipleObjects(cancel ? 2 : 1, waits, FALSE, INFINITE) == WAIT_OBJECT_0;
}

}  // namespace qv
