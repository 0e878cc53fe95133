/*
 * Keeps the record-list fill threads in one process-wide list behind a mutex. Each start first
 * joins and drops the threads whose shared ended flag is set. It then launches a thread that
 * builds and posts the lists in kRecordRows order, stopping once the mailbox is closed or a post
 * fails. JoinRecordFills waits for all of them. RecordFillsRunning counts those whose flag is
 * still clear.
 */
#include "app/record_fill.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace qv::app {
namespace {

struct FillWorker {
  std::thread thread;
  std::shared_ptr<std::atomic<bool>> ended;
};

struct FillWorkers {
  std::mutex mutex;  // guards `workers`; only the GUI thread starts and joins
  std::vector<FillWorker> workers;
};

FillWorkers& Workers() {
  static FillWorkers workers;
  return workers;
}

}  // namespace

void FillRecordLists(const RecordSource& source, RecordRows& rows) {
  for (size_t row = 0; row < kRecordRows.size(); ++row) {
    if (rows.closed()) return;
    auto [target, kind] = kRecordRows[row];
    RecordListContent content = source(target, kind);
    if (rows.closed()) return;
    // A failed post also ends the fill, as a closed mailbox does.
    if (!rows.Post({row, std::move(content)})) return;
  }
}

void StartRecordFill(RecordSource source, std::shared_ptr<RecordRows> rows) {
  FillWorkers& all = Workers();
  std::lock_guard lock(all.mutex);
  // Finished workers are joined and dropped at each start; ended is set as each thread's last
  // step, so a join here waits only for its return.
  auto done = std::remove_if(all.workers.begin(), all.workers.end(), [](FillWorker& worker) {
    if (!worker.ended->load()) return false;
    worker.thread.join();
    return true;
  });
  all.workers.erase(done, all.workers.end());
  auto ended = std::make_shared<std::atomic<bool>>(false);
  try {
    // The ended flag is shared with the thread so the list can see its end without joining it.
    std::thread thread([source = std::move(source), rows = std::move(rows), ended] {
      FillRecordLists(source, *rows);
      ended->store(true);
    });
    all.workers.push_back({std::move(thread), std::move(ended)});
  } catch (const std::system_error&) {
    // No thread could be made: the window stays as it was created, its lists empty.
  }
}

void JoinRecordFills() {
  FillWorkers& all = Workers();
  std::lock_guard lock(all.mutex);
  // Join blocks until each fill returns; a worker whose mailbox stays open runs through all four
  // lists first.
  for (FillWorker& worker : all.workers) worker.thread.join();
  all.workers.clear();
}

size_t RecordFillsRunning() {
  FillWorkers& all = Workers();
  std::lock_guard lock(all.mutex);
  return static_cast<size_t>(std::count_if(all.workers.begin(), all.workers.end(),
                                           [](const FillWorker& w) { return !w.ended->load(); }));
}

}  // namespace qv::app
