#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "app/win/mailbox.h"
#include "app/win/pumped_wait.h"

namespace qv::app {
namespace {

ProbeUpdate Update(uint64_t generation, ProbeTarget target, int32_t latency) {
  ProbeUpdate update;
  update.generation = generation;
  update.target = target;
  update.latencyMs = latency;
  return update;
}

TEST(UpdateQueueTest, WakesOnlyWhenEmpty) {
  using R = UpdateQueue<int>::PushResult;
  UpdateQueue<int> queue;
  int wakes = 0;
  auto wake = [&] { ++wakes; };
  EXPECT_EQ(queue.Push(1, wake), R::WakeConsumer);
  EXPECT_EQ(queue.Push(2, wake), R::Queued);
  EXPECT_EQ(queue.Push(3, wake), R::Queued);
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(queue.TakeAll(), (std::deque<int>{1, 2, 3}));
  EXPECT_EQ(queue.Push(4, wake), R::WakeConsumer);
  EXPECT_EQ(wakes, 2);
  queue.Close();
  EXPECT_EQ(queue.Push(5, wake), R::Refused);
  EXPECT_EQ(wakes, 2);
  EXPECT_EQ(queue.TakeAll(), std::deque<int>{4});
}

// Refuses the first wake-up it is given, as a thread's full message queue does.
std::atomic<int> refusedPosts{0};
BOOL WINAPI RefuseFirstPost(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (refusedPosts.fetch_add(1) == 0) return FALSE;
  return PostMessageW(window, message, wParam, lParam);
}

// The wake-up is refused; the items behind it ask for none of their own (the queue is not
// empty). The mailbox's tick is what brings them, in order; after it, wake-ups are posted
// again as usual.
TEST(UiQueueTest, AWakeUpThatCannotBePostedArrivesByTheTick) {
  refusedPosts = 0;  // the test holds when repeated in one process
  UiQueue queue;
  UiQueue* self = &queue;
  std::vector<int32_t> applied;
  ASSERT_TRUE(
      queue.Create([&] { self->Drain(1, [&](ProbeUpdate& u) { applied.push_back(u.latencyMs); }); },
                   RefuseFirstPost));
  EXPECT_TRUE(queue.Post(Update(1, ProbeTarget::Gateway, 1)));
  EXPECT_TRUE(queue.Post(Update(1, ProbeTarget::Outer, 2)));
  EXPECT_TRUE(queue.Post(Update(1, ProbeTarget::Gateway, 3)));
  EXPECT_EQ(refusedPosts.load(), 1);  // one wake-up asked for, and refused
  // Pumped until applied; a lost path shows as a wait that never ends, which the generous
  // bound turns into a failure.
  for (int waited = 0; applied.size() < 3 && waited < 3000; ++waited) PumpedWait(20, 0);
  EXPECT_EQ(applied, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_TRUE(queue.Post(Update(1, ProbeTarget::Outer, 4)));
  EXPECT_EQ(refusedPosts.load(), 2);
  for (int waited = 0; applied.size() < 4 && waited < 3000; ++waited) PumpedWait(20, 0);
  EXPECT_EQ(applied, (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST(UiQueueTest, DrainsInOrderAndDropsOtherSessions) {
  UiQueue queue;
  std::vector<int32_t> applied;
  ASSERT_TRUE(queue.Create({}));
  queue.Post(Update(1, ProbeTarget::Gateway, 10));
  queue.Post(Update(2, ProbeTarget::Gateway, 20));
  queue.Post(Update(2, ProbeTarget::Outer, 21));
  queue.Post(Update(1, ProbeTarget::Outer, 11));
  queue.Post(Update(2, ProbeTarget::Gateway, 22));
  size_t count = queue.Drain(2, [&](ProbeUpdate& u) { applied.push_back(u.latencyMs); });
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(applied, (std::vector<int32_t>{20, 21, 22}));
  EXPECT_EQ(queue.Drain(2, [&](ProbeUpdate&) { FAIL(); }), 0u);
}

TEST(UiQueueTest, WorkerPostsReachTheGuiThreadInEachWorkersOrder) {
  std::vector<int32_t> seen[2];
  UiQueue* self = nullptr;
  UiQueue queue;
  self = &queue;
  ASSERT_TRUE(queue.Create([&] {
    self->Drain(7, [&](ProbeUpdate& u) { seen[Index(u.target)].push_back(u.latencyMs); });
  }));
  constexpr int kEach = 3000;
  std::vector<std::jthread> workers;
  for (ProbeTarget target : kProbeTargets) {
    workers.emplace_back([&queue, target] {
      for (int i = 0; i < kEach; ++i) queue.Post(Update(7, target, i));
    });
  }
  // The GUI thread keeps pumping while the workers post; its wake-ups drain the queue.
  while (seen[0].size() + seen[1].size() < 2 * kEach) PumpedWait(20, 0);
  for (auto& worker : workers) worker.join();
  for (const auto& list : seen) {
    ASSERT_EQ(list.size(), size_t{kEach});
    for (int i = 0; i < kEach; ++i) ASSERT_EQ(list[static_cast<size_t>(i)], i);
  }
}

TEST(UiQueueTest, RefusesAfterDestroyAndDrainsOnDestroy) {
  UiQueue queue;
  int drained = 0;
  UiQueue* self = &queue;
  ASSERT_TRUE(queue.Create([&] { drained += int(self->Drain(1, [](ProbeUpdate&) {})); }));
  EXPECT_TRUE(queue.Post(Update(1, ProbeTarget::Gateway, 1)));
  queue.Destroy();
  EXPECT_EQ(drained, 1);
  EXPECT_FALSE(queue.Post(Update(1, ProbeTarget::Gateway, 2)));
  EXPECT_EQ(queue.Drain(1, [](ProbeUpdate&) { FAIL(); }), 0u);
}

TEST(PumpedWaitTest, EndsEarlyOnTheWakeHandleAndDispatchesMeanwhile) {
  HANDLE wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(wake, nullptr);
  EXPECT_TRUE(PumpedWait(10, 0, wake));  // the interval passes first
  SetEvent(wake);
  EXPECT_FALSE(PumpedWait(1, 2, wake));  // a minute, ended at once by the handle
  CloseHandle(wake);

  // A message posted to this thread is dispatched during the wait.
  UiQueue queue;
  bool woke = false;
  ASSERT_TRUE(queue.Create([&] { woke = true; }));
  queue.Post(Update(1, ProbeTarget::Gateway, 1));
  EXPECT_TRUE(PumpedWait(50, 0));
  EXPECT_TRUE(woke);
}

}  // namespace
}  // namespace qv::app
