#include "core/session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "core/session_fixture.h"
#include "platform/fs.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

using std::chrono::milliseconds;
using test::RecordingView;
using test::ScriptedNetwork;
using test::TempDir;

SessionSettings Settings(bool logging, RecordingRules gateway = {}, RecordingRules outer = {}) {
  SessionSettings s;
  s.gatewayAddress = " gw ";  // the gateway address is trimmed
  s.outerAddress = "ww";
  s.logging = logging;
  s.rules = {gateway, outer};
  return s;
}

// Runs a session until each worker has made `probes` probes, then stops it.
void RunSession(Session& session, const SessionSettings& settings) {
  ASSERT_EQ(session.Start(settings), StartResult::Started);
  session.WaitForWorkers();
  session.Stop();
}

std::string TargetFile(const Session& session, ProbeTarget t, std::string_view name) {
  return ReadWholeFile(JoinPath(JoinPath(session.logDirectory(), TargetFolderName(t)), name));
}

const char* const kStamp = "2020-03-05 09:07:03    ";

TEST(Session, ThreeProbesLeaveTheirFilesAndLogLines) {
  TempDir dir;
  RecordingView view;
  ScriptedNetwork net;
  net.script = {{{23, -1, 120}, {5, 5, 5}}};
  SessionServices services = net.services(dir.path());
  services.probeLimit = 3;
  Session session(view, services);
  RunSession(session, Settings(true, {true, 500, 0, false, 0}, {false, 500, 0, true, 0}));

  EXPECT_EQ(session.logDirectory(), JoinPath(JoinPath(dir.path(), "log"), "20200305090703"));
  EXPECT_EQ(TargetFile(session, ProbeTarget::Gateway, "1.流水记录.txt"),
            std::string("开始进行测试...\r\n") + kStamp + "响应时间：23ms\r\n" + kStamp +
                "超时或出现故障\r\n" + kStamp + "响应时间：120ms\r\n停止网络测试。\r\n");
  EXPECT_EQ(TargetFile(session, ProbeTarget::Gateway, "0.测试结果.txt"),
            "80ms ≤≯0ms   数：1          160ms≤≯80ms  数：1\r\n"
            "240ms≤≯160ms 数：0          400ms≤≯240ms 数：0\r\n"
            "640ms≤≯400ms 数：0          999ms≤≯640ms 数：0\r\n"
            "≥1000ms未超时 数：0          超时(≥5000ms) 数：1\r\n\r\n\r\n"
            "次数:  3   , 丢包:33.33%, 快:33.33%\r\n  中:33.33%,   缓:0.00% , 慢:0.00% ");
  // Record files of a session without a closed episode hold their title alone.
  EXPECT_EQ(TargetFile(session, ProbeTarget::Gateway, "2.大ping值记录.txt"), "IP高ping值列表\r\n");
  EXPECT_EQ(TargetFile(session, ProbeTarget::Outer, "3.超时丢包记录.txt"), "外网超时/丢包列表\r\n");
  const std::string unchecked =
      JoinPath(JoinPath(session.logDirectory(), "IP"), "3.超时丢包记录.txt");
  EXPECT_FALSE(FileExists(unchecked));

  const RecordingView::Shown gw = view.shown(ProbeTarget::Gateway);
  EXPECT_EQ(gw.log, std::string("开始进行测试...\r\n") + kStamp + "响应时间：23ms\r\n" + kStamp +
                        "超时或出现故障\r\n" + kStamp + "响应时间：120ms\r\n停止网络测试。");
  EXPECT_EQ(gw.counts, (BucketCounts{"1", "1", "0", "0", "0", "0", "0", "1"}));
  EXPECT_EQ(gw.caption, "IP地址测试结果   平均速度：55ms");  // the failure counts as 23
  EXPECT_EQ(gw.floatLabel, "  IP:120ms");
  EXPECT_EQ(gw.floatColour, LatencyColour::Medium);
  EXPECT_EQ(gw.recordButtons, (std::array<bool, 2>{false, false}));
}

TEST(Session, ResultFileHoldsTheLastHandledProbeBetweenProbes) {
  TempDir dir;
  RecordingView view;
  ScriptedNetwork net;
  net.script = {{{10, 300, -1}, {}}};
  std::vector<std::string> seen;  // the gateway result file as each next probe began
  Session* running = nullptr;
  net.onProbe = [&](ProbeTarget t, size_t i) {
    if (t == ProbeTarget::Gateway && i > 0) {
      seen.push_back(TargetFile(*running, t, "0.测试结果.txt"));
    }
  };
  SessionServices services = net.services(dir.path());
  services.probeLimit = 3;
  Session session(view, services);
  running = &session;
  RunSession(session, Settings(true));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0],
            "80ms ≤≯0ms   数：1          160ms≤≯80ms  数：0\r\n"
            "240ms≤≯160ms 数：0          400ms≤≯240ms 数：0\r\n"
            "640ms≤≯400ms 数：0          999ms≤≯640ms 数：0\r\n"
            "≥1000ms未超时 数：0          超时(≥5000ms) 数：0\r\n\r\n\r\n"
            "次数:  1   , 丢包:0.00% , 快:100.00%\r\n  中:0.00% ,   缓:0.00% , 慢:0.00% ");
  EXPECT_EQ(seen[1],
            "80ms ≤≯0ms   数：1          160ms≤≯80ms  数：0\r\n"
            "240ms≤≯160ms 数：0          400ms≤≯240ms 数：1\r\n"
            "640ms≤≯400ms 数：0          999ms≤≯640ms 数：0\r\n"
            "≥1000ms未超时 数：0          超时(≥5000ms) 数：0\r\n\r\n\r\n"
            "次数:  2   , 丢包:0.00% , 快:50.00%\r\n  中:0.00% ,   缓:50.00%, 慢:0.00% ");
}

// The stop request arrives while the gateway worker waits for its third reply.
TEST(Session, StopDuringAProbeWritesNothingMoreOfThatProbe) {
  TempDir dir;
  RecordingView view;
  ScriptedNetwork net;
  net.script = {{{10, 10, 10}, {}}};
  std::promise<void> thirdProbeStarted;
  net.onProbe = [&](ProbeTarget t, size_t i) {
    if (t == ProbeTarget::Gateway && i == 2) {
      thirdProbeStarted.set_value();
      std::this_thread::sleep_for(milliseconds(200));  // the reply comes after the stop request
    }
  };
  Session session(view, net.services(dir.path()));
  ASSERT_EQ(session.Start(Settings(true)), StartResult::Started);
  thirdProbeStarted.get_future().wait();
  session.Stop();

  EXPECT_EQ(net.probes(ProbeTarget::Gateway), 3u);
  const std::string probeLine = std::string(kStamp) + "响应时间：10ms";
  EXPECT_EQ(view.shown(ProbeTarget::Gateway).log,
            "开始进行测试...\r\n" + probeLine + "\r\n" + probeLine + "\r\n停止网络测试。");
  EXPECT_EQ(TargetFile(session, ProbeTarget::Gateway, "1.流水记录.txt"),
            "开始进行测试...\r\n" + probeLine + "\r\n" + probeLine + "\r\n停止网络测试。\r\n");
  EXPECT_EQ(view.shown(ProbeTarget::Gateway).counts[0], "2");
  // The outer log box got its stop line too, after whatever its worker wrote.
  const std::string outerLog = view.shown(ProbeTarget::Outer).log;
  EXPECT_EQ(outerLog.rfind("开始进行测试...", 0), 0u);
  EXPECT_EQ(outerLog.substr(outerLog.size() - 16), "\r\n停止网络测试。");
}

TEST(Session, StopEndsThePauseAtOnce) {
  TempDir dir;
  RecordingView view;
  ScriptedNetwork net;
  SessionServices services = net.services(dir.path());
  services.pause = std::chrono::hours(1);
  Session session(view, services);
  ASSERT_EQ(session.Start(Settings(false)), StartResult::Started);
  while (net.probes(ProbeTarget::Gateway) == 0 || net.probes(ProbeTarget::Outer) == 0) {
    std::this_thread::yield();
  }
  const auto before = std::chrono::steady_clock::now();
  session.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
  EXPECT_FALSE(session.IsRunning());
}

// Open at the stop: closed with the time since its opening. Logging on puts the line in the
// record file; with logging off the episode is still closed in memory, so it can be listed.
TEST(Session, StopClosesOpenEpisodesWithOrWithoutRecordFiles) {
  for (bool logging : {true, false}) {
    TempDir dir;
    RecordingView view;
    ScriptedNetwork net;
    net.script = {{{20, 600, 700}, {}}};
    SessionServices services = net.services(dir.path());
    services.probeLimit = 3;
    Session session(view, services);
    ASSERT_EQ(session.Start(Settings(logging, {true, 500, 0, false, 0})), StartResult::Started);
    session.WaitForWorkers();
    net.advanceMs(2345);  // the time from the last probe to the stop
    session.Stop();

    const auto list = session.Episodes(ProbeTarget::Gateway, EpisodeKind::HighPing);
    ASSERT_EQ(list.size(), 1u) << logging;
    EXPECT_TRUE(list[0].IsClosed());
    EXPECT_EQ(list[0].durationMs, 700 + 1000 + 2345) << logging;
    EXPECT_TRUE(view.shown(ProbeTarget::Gateway).recordButtons[Index(EpisodeKind::HighPing)]);
    if (logging) {
      EXPECT_EQ(TargetFile(session, ProbeTarget::Gateway, "2.大ping值记录.txt"),
                "IP高ping值列表\r\n发生在:2020-03-05 09:07:03  约:4.045秒\r\n");
    }
  }
}

TEST(Session, ClosedEpisodesEnableTheirButtonAndGetALine) {
  TempDir dir;
  RecordingView view;
  ScriptedNetwork net;
  net.script = {{{-1, 30, 30, 5}, {}}};
  SessionServices services = net.services(dir.path());
  services.probeLimit = 4;
  Session session(view, services);
  RunSession(session, Settings(true, {false, 500, 0, true, 1}));
  // Opened after the failure (5000 + 1000 ms), closed by the second 30 ms reply.
  const int32_t duration = (30 + 1000) * 2 - 30 + 5000;
  EXPECT_EQ(session.Episodes(ProbeTarget::Gateway, EpisodeKind::Timeout)[0].durationMs, duration);
  EXPECT_EQ(TargetFile(session, ProbeTarget::Gateway, "3.超时丢包记录.txt"),
            "IP超时/丢包列表\r\n发生在:2020-03-05 09:07:03  约:7.030秒\r\n");
  EXPECT_EQ(view.shown(ProbeTarget::Gateway).recordButtons, (std::array<bool, 2>{false, true}));
  EXPECT_EQ(view.shown(ProbeTarget::Outer).recordButtons, (std::array<bool, 2>{false, false}));
}

TEST(Session, ABlankGatewayIsRefusedAndChangesNothing) {
  TempDir dir;
  RecordingView view;
  ScriptedNetwork net;
  net.script = {{{900}, {}}};
  SessionServices services = net.services(dir.path());
  services.probeLimit = 1;
  Session session(view, services);
  RunSession(session, Settings(true, {true, 500, 0, false, 0}));
  const RecordingView::Shown before = view.shown(ProbeTarget::Gateway);

  SessionSettings blank = Settings(true);
  blank.gatewayAddress = " \xA1\xA1 ";  // spaces and an ideographic space
  EXPECT_EQ(session.Start(blank), StartResult::EmptyGateway);
  EXPECT_FALSE(session.IsRunning());
  EXPECT_EQ(view.shown(ProbeTarget::Gateway).log, before.log);
  EXPECT_EQ(view.shown(ProbeTarget::Gateway).counts, before.counts);
  EXPECT_EQ(session.Episodes(ProbeTarget::Gateway, EpisodeKind::HighPing).size(), 1u);
  EXPECT_EQ(net.probes(ProbeTarget::Gateway), 1u);
}

TEST(Session, ANewSessionStartsFromNothing) {
  TempDir dir;
  RecordingView view;
  ScriptedNetwork net;
  net.script = {{{900, 900, 10, 10}, {}}};
  SessionServices services = net.services(dir.path());
  services.probeLimit = 2;
  Session session(view, services);
  RunSession(session, Settings(false, {true, 500, 0, false, 0}));
  ASSERT_EQ(session.Episodes(ProbeTarget::Gateway, EpisodeKind::HighPing).size(), 1u);

  RunSession(session, Settings(false, {true, 500, 0, false, 0}));
  const RecordingView::Shown gw = view.shown(ProbeTarget::Gateway);
  EXPECT_EQ(gw.counts, (BucketCounts{"2", "0", "0", "0", "0", "0", "0", "0"}));
  EXPECT_EQ(gw.log, "开始进行测试...\r\n" + std::string(kStamp) + "响应时间：10ms\r\n" + kStamp +
                        "响应时间：10ms\r\n停止网络测试。");
  EXPECT_EQ(gw.caption, "IP地址测试结果   平均速度：10ms");
  EXPECT_TRUE(session.Episodes(ProbeTarget::Gateway, EpisodeKind::HighPing).empty());
}

TEST(PacketSizeFromText, ClampsTo32Through1024) {
  const std::pair<const char*, int32_t> cases[] = {{"0", 32},      {"31", 32},     {"32", 32},
                                                   {"1024", 1024}, {"1025", 1024}, {"5000", 1024},
                                                   {"abc", 32},    {"-9", 32},     {"100", 100}};
  for (const auto& [text, size] : cases) EXPECT_EQ(PacketSizeFromText(text), size) << text;
}

TEST(Session, WorkersSendPayloadsOfTheClampedSize) {
  TempDir dir;
  RecordingView view;
  ScriptedNetwork net;
  SessionServices services = net.services(dir.path());
  services.probeLimit = 1;
  Session session(view, services);
  SessionSettings settings = Settings(false);
  settings.packetSizeText = {"5000", "31"};
  RunSession(session, settings);
  EXPECT_EQ(net.payloadLength(ProbeTarget::Gateway), 1024u);
  EXPECT_EQ(net.payloadLength(ProbeTarget::Outer), 32u);
}

// The program directory is a file: no log directory can be made under it. The session runs
// without files, and the view hears once that logging failed.
TEST(Session, ALogDirectoryThatCannotBeMadeIsReportedOnce) {
  TempDir dir;
  const std::string notADirectory = dir.Join("file");
  ASSERT_TRUE(WriteWholeFile(notADirectory, "x"));
  RecordingView view;
  ScriptedNetwork net;
  SessionServices services = net.services(notADirectory);
  services.probeLimit = 2;
  Session session(view, services);
  RunSession(session, Settings(true, {true, 500, 0, true, 0}));
  EXPECT_EQ(session.logDirectory(), "");
  EXPECT_EQ(view.loggingFailures.load(), 1);
  EXPECT_EQ(net.probes(ProbeTarget::Gateway), 2u);
  EXPECT_EQ(ReadWholeFile(notADirectory), "x");
}

// The clock shows the same second for both: the second session takes the next second's
// directory, and the first session's files stay as that session left them.
TEST(Session, TwoSessionsInTheSameSecondKeepTheirOwnFiles) {
  TempDir dir;
  RecordingView view;
  ScriptedNetwork net;
  net.script = {{{23, 40}, {5, 6}}};
  SessionServices services = net.services(dir.path());
  services.probeLimit = 1;
  Session session(view, services);
  RunSession(session, Settings(true));
  const std::string first = session.logDirectory();
  RunSession(session, Settings(true));
  EXPECT_EQ(first, JoinPath(JoinPath(dir.path(), "log"), "20200305090703"));
  EXPECT_EQ(session.logDirectory(), JoinPath(JoinPath(dir.path(), "log"), "20200305090704"));
  const std::string flowOf = std::string("1.流水记录.txt");
  EXPECT_EQ(ReadWholeFile(JoinPath(JoinPath(first, "IP"), flowOf)),
            std::string("开始进行测试...\r\n") + kStamp + "响应时间：23ms\r\n停止网络测试。\r\n");
  EXPECT_EQ(TargetFile(session, ProbeTarget::Gateway, flowOf),
            std::string("开始进行测试...\r\n") + kStamp + "响应时间：40ms\r\n停止网络测试。\r\n");
  EXPECT_EQ(view.loggingFailures.load(), 0);
}

// A high ping, then a time-out that the high-ping episode ignores (ignore count 1): both
// kinds are open at the stop, and the stop closes and records each.
TEST(Session, StopClosesBothKindsOfOpenEpisode) {
  TempDir dir;
  RecordingView view;
  ScriptedNetwork net;
  net.script = {{{600, -1}, {}}};
  SessionServices services = net.services(dir.path());
  services.probeLimit = 2;
  Session session(view, services);
  ASSERT_EQ(session.Start(Settings(true, {true, 500, 1, true, 0})), StartResult::Started);
  session.WaitForWorkers();
  net.advanceMs(1000);
  session.Stop();
  const auto highPing = session.Episodes(ProbeTarget::Gateway, EpisodeKind::HighPing);
  const auto timeouts = session.Episodes(ProbeTarget::Gateway, EpisodeKind::Timeout);
  ASSERT_EQ(highPing.size(), 1u);
  ASSERT_EQ(timeouts.size(), 1u);
  // Times as the fixture's clock gives them (it moves at each gateway reply and at the stop).
  EXPECT_EQ(TargetFile(session, ProbeTarget::Gateway, "2.大ping值记录.txt"),
            "IP高ping值列表\r\n发生在:2020-03-05 09:07:03  约:6.600秒\r\n");
  EXPECT_EQ(TargetFile(session, ProbeTarget::Gateway, "3.超时丢包记录.txt"),
            "IP超时/丢包列表\r\n发生在:2020-03-05 09:07:03  约:1.000秒\r\n");
  EXPECT_TRUE(view.shown(ProbeTarget::Gateway).recordButtons[Index(EpisodeKind::HighPing)]);
  EXPECT_TRUE(view.shown(ProbeTarget::Gateway).recordButtons[Index(EpisodeKind::Timeout)]);
}

// Stopped before any probe finished: start and stop lines only, in the box and the file.
TEST(Session, AStopRightAfterTheStartWritesStartAndStopLinesOnly) {
  TempDir dir;
  RecordingView view;
  ScriptedNetwork net;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  net.onProbe = [released](ProbeTarget, size_t) { released.wait(); };
  Session session(view, net.services(dir.path()));
  ASSERT_EQ(session.Start(Settings(true)), StartResult::Started);
  session.RequestStop();
  release.set_value();
  session.FinishStop();
  for (ProbeTarget t : kProbeTargets) {
    EXPECT_EQ(view.shown(t).log, "开始进行测试...\r\n停止网络测试。");
    EXPECT_EQ(TargetFile(session, t, "1.流水记录.txt"), "开始进行测试...\r\n停止网络测试。\r\n");
    EXPECT_EQ(view.shown(t).updates.size(), 0u);
  }
}

// Every reading of a clock that moves a second per reading is a new second: each stamp comes
// from its own step (directory, then flow line, then episode opening), none is reused.
TEST(Session, EachTimeStampIsTakenAtItsOwnStep) {
  TempDir dir;
  RecordingView view;
  ScriptedNetwork net;
  net.script = {{{600, 600, 20}, {}}};
  SessionServices services = net.services(dir.path());
  services.probeLimit = 3;
  auto readings = std::make_shared<std::atomic<int>>(0);
  services.now = [readings] {
    return FromCalendarFields({2020, 3, 5, 4, 9, 7, 3}) + (*readings)++ / 86400.0;
  };
  Session session(view, services);
  RunSession(session, Settings(true, {true, 500, 0, false, 0}));
  const auto updates = view.shown(ProbeTarget::Gateway).updates;
  ASSERT_EQ(updates.size(), 3u);
  ASSERT_EQ(updates[0].openedEpisodes.size(), 1u);
  const std::string opened = updates[0].openedEpisodes[0].startText;
  // The directory takes the first reading; then, in order: flow line, the episode it opened,
  // the next flow lines (the outer worker's readings fall in between).
  EXPECT_EQ(session.logDirectory(), JoinPath(JoinPath(dir.path(), "log"), "20200305090703"));
  EXPECT_LT("2020-03-05 09:07:03", updates[0].timeText);
  EXPECT_LT(updates[0].timeText, opened);
  EXPECT_LT(opened, updates[1].timeText);
  EXPECT_LT(updates[1].timeText, updates[2].timeText);
  // The record line carries the opening's own stamp, not the flow line's.
  EXPECT_EQ(TargetFile(session, ProbeTarget::Gateway, "2.大ping值记录.txt"),
            "IP高ping值列表\r\n发生在:" + opened + "  约:3.200秒\r\n");  // 2620 - 20 + 600 ms
}

}  // namespace
}  // namespace qv
