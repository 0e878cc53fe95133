#include "platform/icmp.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <icmpapi.h>
// clang-format on

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qv {

namespace {

// Room for the reply record, the echoed data of the largest request a worker sends, and the
// 8 bytes of an ICMP error message.
constexpr size_t kLargestWorkerRequest = 1024;
constexpr size_t kErrorMessageLength = 8;

// One asynchronous echo: IcmpSendEcho2 with an event. The service writes the reply area
// whenever the request ends, even after IcmpCloseHandle (closing does not cancel it), so the
// whole object has to live until its event fires; freeing it earlier corrupts the heap.
class EchoRequestInFlight {
 public:
  explicit EchoRequestInFlight(std::string_view payload)
      : icmp_(IcmpCreateFile()),
        event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        payload_(payload),
        area_((sizeof(ICMP_ECHO_REPLY) + std::max(payload.size(), kLargestWorkerRequest) +
               kErrorMessageLength) /
                  sizeof(ICMP_ECHO_REPLY) +
              1) {}
  EchoRequestInFlight(const EchoRequestInFlight&) = delete;
  EchoRequestInFlight& operator=(const EchoRequestInFlight&) = delete;
  ~EchoRequestInFlight() {
    if (event_ != nullptr) CloseHandle(event_);
    if (icmp_ != INVALID_HANDLE_VALUE) IcmpCloseHandle(icmp_);
  }

  bool valid() const { return icmp_ != INVALID_HANDLE_VALUE && event_ != nullptr; }
  HANDLE event() const { return event_; }
  bool Ended() const { return WaitForSingleObject(event_, 0) == WAIT_OBJECT_0; }

  // Starts the request; false when it ended at once (Result then tells how).
  bool Start(const EchoRequest& request) {
    IP_OPTION_INFORMATION options{};
    options.Ttl = request.ttl;
    const WORD size = WORD(std::min<size_t>(payload_.size(), 0xffff));
    const DWORD count = IcmpSendEcho2(icmp_, event_, nullptr, nullptr, request.address,
                                      payload_.data(), size, request.ttl ? &options : nullptr,
                                      area_.data(), AreaLength(), request.timeoutMs);
    const DWORD error = count == 0 ? GetLastError() : 0;
    startError_ = error == ERROR_IO_PENDING ? 0 : error;
    return error == ERROR_IO_PENDING;
  }

  EchoReply Result() const {
    EchoReply result;
    const DWORD count = IcmpParseReplies(const_cast<ICMP_ECHO_REPLY*>(area_.data()), AreaLength());
    const DWORD parseError = GetLastError();
    const ICMP_ECHO_REPLY& first = area_.front();
    if (count == 0) {
      result.status = FailureStatus(first, startError_ != 0 ? startError_ : parseError);
      return result;
    }
    result.address = first.Address;
    result.status = first.Status;
    result.roundTripTime = first.RoundTripTime;
    result.dataSize = first.DataSize;
    result.ttl = first.Options.Ttl;
    result.tos = first.Options.Tos;
    result.flags = first.Options.Flags;
    return result;
  }

 private:
  DWORD AreaLength() const { return DWORD(area_.size() * sizeof(ICMP_ECHO_REPLY)); }

  // IcmpParseReplies returns 0 for every failure. The IP_STATUS is then in GetLastError
  // (Windows) or in the reply record (Wine writes both); other errors have no status.
  static uint32_t FailureStatus(const ICMP_ECHO_REPLY& first, DWORD lastError) {
    if (first.Status != 0) return first.Status;
    if (lastError >= IP_STATUS_BASE && lastError <= IP_GENERAL_FAILURE) return lastError;
    return ip_status::kGeneralFailure;
  }

  HANDLE icmp_;
  HANDLE event_;
  std::string payload_;                // the service may read it after the call returns
  std::vector<ICMP_ECHO_REPLY> area_;  // aligned reply area
  DWORD startError_ = 0;               // why the request failed at once; 0 when it started
};

// Requests given up by a cancel, kept until their events fire. A process that exits with
// two or more requests pending stops the ICMP service of the whole Wine session, hence
// WaitForAbandonedEchoes.
class AbandonedEchoes {
 public:
  void Add(std::unique_ptr<EchoRequestInFlight> request) {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
  }
  void ReapEnded() {
    std::lock_guard lock(mutex_);
    std::erase_if(requests_, [](const auto& r) { return r->Ended(); });
  }
  std::vector<std::unique_ptr<EchoRequestInFlight>> TakeAll() {
    std::lock_guard lock(mutex_);
    return std::move(requests_);
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<EchoRequestInFlight>> requests_;
};

AbandonedEchoes& Abandoned() {
  static AbandonedEchoes* abandoned = new AbandonedEchoes;  // outlives every worker thread
  return *abandoned;
}

// Starts every request on one thread that lives as long as the process. A pending request
// whose starting thread has exited crashes the process when it completes (seen under Wine:
// a worker that a stop ends leaves its request behind), so workers never start their own.
class EchoStarter {
 public:
  static EchoStarter& Get() {
    static EchoStarter* starter = new EchoStarter;  // its thread is never joined
    return *starter;
  }

  // Runs `start` on the starter thread and returns its result.
  bool Run(const std::function<bool()>& start) {
    Job job{&start};
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(&job);
    }
    wake_.notify_all();
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&job] { return job.finished; });
    return job.result;
  }

 private:
  struct Job {
    const std::function<bool()>* start;
    bool result = false;
    bool finished = false;
  };

  EchoStarter() {
    std::thread([this] { Serve(); }).detach();
  }

  void Serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return !jobs_.empty(); });
      Job* job = jobs_.front();
      jobs_.pop_front();
      lock.unlock();
      const bool result = (*job->start)();
      lock.lock();
      job->result = result;
      job->finished = true;
      done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<Job*> jobs_;
};

}  // namespace

EchoOutcome SendEcho(const EchoRequest& request, EchoReply& reply, const WakeEvent* cancel) {
  Abandoned().ReapEnded();
  if (cancel != nullptr && cancel->IsSet()) return EchoOutcome::Cancelled;
  auto inFlight = std::make_unique<EchoRequestInFlight>(request.payload);
  if (!inFlight->valid()) return EchoOutcome::NoService;
  if (EchoStarter::Get().Run([&] { return inFlight->Start(request); })) {
    HANDLE waits[2] = {inFlight->event(), cancel ? HANDLE(cancel->native()) : nullptr};
    const DWORD woke = WaitForMultipleObjects(cancel ? 2 : 1, waits, FALSE, INFINITE);
    if (woke != WAIT_OBJECT_0) {
      Abandoned().Add(std::move(inFlight));
      return EchoOutcome::Cancelled;
    }
  }
  reply = inFlight->Result();
  return EchoOutcome::Finished;
}

void WaitForAbandonedEchoes() {
  for (const auto& request : Abandoned().TakeAll()) {
    WaitForSingleObject(request->event(), INFINITE);  // at most the request's time-out
  }
}

}  // namespace qv
