// The threads that run the ICMP service's synchronous calls, IPv4 and IPv6 alike.
#pragma once

// windows.h for the job's event.
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace qv {

// One echo: Run does the whole call (Call) on a pool thread and then signals its caller
// through the job's own event. A job is shared between its caller and its thread, so that
// it outlives its call even when the caller gave up on a cancel.
class EchoWork {
 public:
  EchoWork() : done_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  EchoWork(const EchoWork&) = delete;
  EchoWork& operator=(const EchoWork&) = delete;
  virtual ~EchoWork() {
    if (done_ != nullptr) CloseHandle(done_);
  }

  bool valid() const { return done_ != nullptr; }
  HANDLE done() const { return done_; }

  void Run() {
    Call();
    SetEvent(done_);
  }

 protected:
  virtual void Call() = 0;  // on the job's own thread: the whole exchange

 private:
  const HANDLE done_;
};

// Room in a reply area beyond the reply record: the echoed data of the largest request a
// worker sends, and the 8 bytes of an ICMP error message.
inline constexpr size_t kLargestWorkerRequest = 1024;
inline constexpr size_t kErrorMessageLength = 8;

// Calls still running, whether their caller waits for them or gave up on a cancel, run on a
// small pool of long-lived threads rather than a thread per echo (two a second per session).
// A job never waits behind another: when no thread is idle a new one starts, so a cancelled
// call that still waits out its time-out never holds up the next probe. Threads beyond the
// few kept idle end after a while without work. A process that exits with two or more
// requests pending stops the ICMP service of the whole Wine session, hence WaitUntilNone.
class EchoThreads {
 public:
  void Run(std::shared_ptr<EchoWork> job) {
    std::lock_guard lock(mutex_);
    ++running_;
    jobs_.push_back(std::move(job));
    if (jobs_.size() > idleCount_) {
      std::thread([this] { Serve(); }).detach();
    } else {
      work_.notify_one();
    }
  }

  void WaitUntilNone() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return running_ == 0; });
  }

 private:
  static constexpr size_t kKeptIdle = 4;  // two workers, each with one abandoned call
  static constexpr auto kIdleEnd = std::chrono::seconds(30);

  void Serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idleCount_;
      const bool gotWork = work_.wait_for(lock, kIdleEnd, [this] { return !jobs_.empty(); });
      --idleCount_;
      if (!gotWork) {
        if (idleCount_ >= kKeptIdle) return;
        continue;
      }
      std::shared_ptr<EchoWork> job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job->Run();
      job.reset();
      lock.lock();
      if (--running_ == 0) idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable work_;  // a job waits in jobs_
  std::condition_variable idle_;  // running_ fell to 0
  std::deque<std::shared_ptr<EchoWork>> jobs_;
  size_t idleCount_ = 0;  // threads waiting for work
  int running_ = 0;       // jobs handed in and not yet finished
};

// The one pool of the process (both families share it, so WaitForAbandonedEchoes waits for
// every pending call).
EchoThreads& EchoPool();

class WakeEvent;

// Hands `job` (valid) to the pool and waits until it is done (true) or `cancel` is set
// (false: the job ends on its thread at its own time-out).
bool RunUntilDone(std::shared_ptr<EchoWork> job, const WakeEvent* cancel);

}  // namespace qv
