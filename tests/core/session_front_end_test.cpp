// The session as a GUI front end drives it: updates applied on another thread from a queue,
// the stop split into request, wait and finish, recording rules changed while it runs.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "core/session.h"
#include "core/session_fixture.h"
#include "platform/fs.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

using test::ScriptedNetwork;
using test::TempDir;

// Applies every call on its own "GUI" thread, in the order the calls were handed over, as
// a window's message queue would. Each applied call leaves one entry in `applied`.
class QueuedView : public SessionView {
 public:
  QueuedView() : gui_([this] { Run(); }) {}
  ~QueuedView() override {
    Post({});  // an empty task ends the thread
    gui_.join();
  }

  void ShowProbe(ProbeUpdate u) override {
    Post([this, u = std::move(u)] {
      applied.push_back({u.target, "probe", u.logText});
      updates.push_back(u);
    });
  }
  void ClearTarget(ProbeTarget t) override {
    Post([this, t] { applied.push_back({t, "clear", ""}); });
  }
  void AppendLog(ProbeTarget t, std::string_view text) override {
    Post([this, t, text = std::string(text)] { applied.push_back({t, "log", text}); });
  }
  void EnableRecordButton(ProbeTarget t, EpisodeKind kind) override {
    Post([this, t, kind] {
      applied.push_back({t, "button", kind == EpisodeKind::HighPing ? "ping" : "timeout"});
    });
  }
  void WorkersEnded() override {}  // the tests wait on the session
  void LoggingFailed() override {}

  // Waits until everything handed over so far has been applied.
  void Drain() {
    std::promise<void> done;
    Post([&done] { done.set_value(); });
    done.get_future().wait();
  }

  struct Applied {
    ProbeTarget target;
    std::string what;
    std::string text;
  };
  // Touched by the GUI thread only until Drain returns.
  std::vector<Applied> applied;
  std::vector<ProbeUpdate> updates;

  // The log box of a target: every appended text in order.
  std::string Log(ProbeTarget t) const {
    std::string log;
    for (const Applied& a : applied) {
      if (a.target == t && (a.what == "log" || a.what == "probe")) log += a.text;
    }
    return log;
  }

 private:
  void Post(std::function<void()> task) {
    {
      std::lock_guard guard(mutex_);
      tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
  }
  void Run() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return !tasks_.empty(); });
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      if (!task) return;
      task();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::thread gui_;
};

SessionSettings Settings(RecordingRules gateway = {}) {
  SessionSettings s;
  s.gatewayAddress = "gw";
  s.outerAddress = "ww";
  s.logging = true;
  s.rules = {gateway, {}};
  return s;
}

// A prober that answers at once until `hangFrom` probes of a target were made, then waits
// for the stop as a probe waiting for a reply that never comes does.
Prober HangingProber(std::atomic<int>& waiting, size_t hangFrom) {
  auto counts = std::make_shared<std::array<std::atomic<size_t>, 2>>();
  return [&waiting, hangFrom, counts](std::string& target, std::string_view, EchoReply& reply,
                                      std::string&, const WakeEvent& cancel) {
    const size_t i = target == "gw" ? 0 : 1;
    if ((*counts)[i]++ >= hangFrom) {
      ++waiting;
      while (!cancel.IsSet()) std::this_thread::yield();
      return -1;
    }
    reply.status = ip_status::kSuccess;
    reply.roundTripTime = 7;
    return 0;
  };
}

TEST(SessionFrontEnd, StopLinesAreTheLastLinesOuterFirstWithUpdatesQueued) {
  TempDir dir;
  QueuedView view;
  std::atomic<int> waiting{0};
  ScriptedNetwork net;
  SessionServices services = net.services(dir.path());
  services.prober = HangingProber(waiting, 3);
  Session session(view, services);
  ASSERT_EQ(session.Start(Settings()), StartResult::Started);
  while (waiting.load() < 2) std::this_thread::yield();  // both wait for a reply

  session.RequestStop();
  ASSERT_TRUE(session.WorkersEndedEvent().native() != 0);
  while (!session.WorkersEnded()) std::this_thread::yield();
  session.FinishStop();
  view.Drain();

  const std::string probeLine = "\r\n2020-03-05 09:07:03    响应时间：7ms";
  const std::string expected =
      "开始进行测试..." + probeLine + probeLine + probeLine + "\r\n停止网络测试。";
  EXPECT_EQ(view.Log(ProbeTarget::Gateway), expected);
  EXPECT_EQ(view.Log(ProbeTarget::Outer), expected);
  // The last two applied log texts: the outer box's stop line, then the gateway's.
  std::vector<const QueuedView::Applied*> logs;
  for (const auto& a : view.applied) {
    if (a.what == "log") logs.push_back(&a);
  }
  ASSERT_GE(logs.size(), 2u);
  EXPECT_EQ(logs[logs.size() - 2]->target, ProbeTarget::Outer);
  EXPECT_EQ(logs.back()->target, ProbeTarget::Gateway);
  // The cut-short probe wrote nothing: three probe lines in each flow file.
  const std::string flow =
      ReadWholeFile(JoinPath(JoinPath(session.logDirectory(), "IP"), "1.流水记录.txt"));
  EXPECT_EQ(flow, expected + "\r\n");
}

// Everything one probe shows travels in one update, consistent with itself: the count box,
// the label, the summary and caption that include it, its log line and the record button of
// the episode it closed.
TEST(SessionFrontEnd, OneUpdatePerProbeCarriesItsWholeCycle) {
  TempDir dir;
  QueuedView view;
  ScriptedNetwork net;
  net.script = {{{600, 20, -1}, {}}};
  SessionServices services = net.services(dir.path());
  services.probeLimit = 3;
  Session session(view, services);
  ASSERT_EQ(session.Start(Settings({true, 500, 0, false, 0})), StartResult::Started);
  session.WaitForWorkers();
  session.FinishStop();
  view.Drain();

  std::vector<ProbeUpdate> gw;
  for (const ProbeUpdate& u : view.updates) {
    if (u.target == ProbeTarget::Gateway) gw.push_back(u);
  }
  ASSERT_EQ(gw.size(), 3u);
  for (const ProbeUpdate& u : gw) EXPECT_EQ(u.generation, session.generation());
  EXPECT_EQ(gw[0].latencyMs, 600);
  EXPECT_EQ(gw[0].bucket, LatencyBucket::Bucket640);
  EXPECT_EQ(gw[0].bucketCount, "1");
  EXPECT_EQ(gw[0].colour, LatencyColour::Slow);
  EXPECT_EQ(gw[0].floatLabel, "  IP:600ms");
  EXPECT_EQ(gw[0].caption, "IP地址测试结果   平均速度：600ms");
  EXPECT_EQ(gw[0].analysis.substr(0, 12), "次数:  1   ,");
  EXPECT_EQ(gw[0].enableRecordButtons, (std::array<bool, 2>{false, false}));
  EXPECT_EQ(gw[1].bucket, LatencyBucket::Bucket80);
  EXPECT_EQ(gw[1].caption, "IP地址测试结果   平均速度：310ms");
  EXPECT_EQ(gw[1].enableRecordButtons, (std::array<bool, 2>{true, false}));  // 600 then 20
  EXPECT_EQ(gw[2].colour, LatencyColour::Failure);
  EXPECT_EQ(gw[2].floatLabel, "  IP:超时");
  EXPECT_EQ(gw[2].logText, "\r\n2020-03-05 09:07:03    超时或出现故障");
}

TEST(SessionFrontEnd, EachStartHasItsOwnGeneration) {
  TempDir dir;
  QueuedView view;
  ScriptedNetwork net;
  SessionServices services = net.services(dir.path());
  services.probeLimit = 1;
  Session session(view, services);
  ASSERT_EQ(session.Start(Settings()), StartResult::Started);
  const uint64_t first = session.generation();
  session.WaitForWorkers();
  session.Stop();
  ASSERT_EQ(session.Start(Settings()), StartResult::Started);
  session.WaitForWorkers();
  session.Stop();
  view.Drain();
  ASSERT_EQ(view.updates.size(), 4u);
  EXPECT_EQ(view.updates[0].generation, first);
  EXPECT_EQ(view.updates[3].generation, first + 1);
  EXPECT_EQ(session.generation(), first + 1);
}

// The record check box while a high-ping episode is open: switching recording off clears the
// open flag with the rule, so nothing more is recorded; switching it on again starts afresh.
TEST(SessionFrontEnd, SetRecordingChangesTheRuleAndClearsTheOpenFlagTogether) {
  TempDir dir;
  QueuedView view;
  ScriptedNetwork net;
  net.script = {{{600, 700, 20, 900, 20}, {}}};
  Session* running = nullptr;
  net.onProbe = [&](ProbeTarget t, size_t i) {
    if (t != ProbeTarget::Gateway || i != 2) return;
    running->SetRecording(ProbeTarget::Gateway, EpisodeKind::HighPing, false);
    EXPECT_FALSE(running->Rules(ProbeTarget::Gateway).recordHighPing);
    running->SetRecording(ProbeTarget::Gateway, EpisodeKind::HighPing, true);
  };
  SessionServices services = net.services(dir.path());
  services.probeLimit = 5;
  Session session(view, services);
  running = &session;
  ASSERT_EQ(session.Start(Settings({true, 500, 0, false, 0})), StartResult::Started);
  session.WaitForWorkers();
  session.FinishStop();

  // 600 opened an episode whose flag the clicks cleared: the 20 closes nothing, 900 opens
  // a second record, the last 20 closes it. The first record stays as it was opened.
  const auto list = session.Episodes(ProbeTarget::Gateway, EpisodeKind::HighPing);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(list[0].IsOpen());
  EXPECT_EQ(list[1].durationMs, 900 - 20 + 1020);
}

TEST(SessionFrontEnd, ThresholdAndIgnoreCountsAreReadOnEveryProbe) {
  TempDir dir;
  QueuedView view;
  ScriptedNetwork net;
  net.script = {{{300, 300, 20, 20}, {}}};
  Session* running = nullptr;
  net.onProbe = [&](ProbeTarget t, size_t i) {
    if (t == ProbeTarget::Gateway && i == 0) {
      running->SetThreshold(ProbeTarget::Gateway, 250);
      running->SetIgnoreCount(ProbeTarget::Gateway, EpisodeKind::HighPing, 1);
    }
  };
  SessionServices services = net.services(dir.path());
  services.probeLimit = 4;
  Session session(view, services);
  running = &session;
  ASSERT_EQ(session.Start(Settings({true, 500, 0, false, 0})), StartResult::Started);
  session.WaitForWorkers();
  session.FinishStop();
  const auto list = session.Episodes(ProbeTarget::Gateway, EpisodeKind::HighPing);
  // 300 > 250 opens (1300 ms into the clock), one 20 is ignored, the second closes it at
  // 4640 ms: 3340 elapsed, + 300 opening latency - 20 closing latency.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].durationMs, 3620);
}

}  // namespace
}  // namespace qv
