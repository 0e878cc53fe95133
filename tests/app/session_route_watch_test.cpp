// The Windows program's route watch without a window, over a scripted network (a router at
// hop 1, the destination at hop 2): its file in the outer target's folder, a placed outage
// handed to the callback in the final report's words, the gateway's probes passed over, and a
// route file that cannot be made said once.
#include "app/session_route_watch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/probe_target.h"
#include "net/route_log_text.h"
#include "platform/fs.h"
#include "support/temp_dir.h"

namespace qv::app {
namespace {

constexpr uint32_t kDestination = 0x0200a8c0;  // 192.168.0.2, network byte order
constexpr uint32_t kRouter = 0x0100000a;       // 10.0.0.1

RouteWatchServices ScriptedNetwork(std::atomic<int>& sent) {
  RouteWatchServices services;
  services.resolve = [](std::string_view, const WakeEvent*) -> std::optional<Ipv4Address> {
    return Ipv4Address{kDestination, "192.168.0.2"};
  };
  services.prober = [&sent](const EchoRequest& request, EchoReply& reply, const WakeEvent&) {
    ++sent;
    reply.address = request.ttl == 1 ? kRouter : kDestination;
    reply.status = request.ttl == 1 ? ip_status::kTtlExpiredTransit : ip_status::kSuccess;
    reply.roundTripTime = 1;
    return EchoOutcome::Finished;
  };
  return services;
}

// What the callbacks were given, waited for generously (a busy machine).
struct Heard {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> placed;
  int failures = 0;

  RouteWatchCallbacks Callbacks() {
    return {[this](std::string line) {
              std::lock_guard guard(mutex);
              placed.push_back(std::move(line));
              changed.notify_all();
            },
            [this] {
              std::lock_guard guard(mutex);
              ++failures;
            }};
  }
};

ProbeUpdate Probe(ProbeTarget target, int32_t latencyMs) {
  ProbeUpdate update;
  update.target = target;
  update.latencyMs = latencyMs;
  return update;
}

bool WaitForFile(const std::string& path, const std::string& part) {
  for (int i = 0; i < 600; ++i) {
    if (ReadWholeFile(path).find(part) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

TEST(SessionRouteWatch, WritesTheRouteFileAndHandsOnEachPlacedOutage) {
  test::TempDir dir;
  ASSERT_TRUE(MakeDirectory(dir.Join(TargetFolderName(ProbeTarget::Outer))));
  const std::string file = JoinPath(dir.Join(TargetFolderName(ProbeTarget::Outer)), kRouteLogFileName);
  std::atomic<int> sent{0};
  Heard heard;
  SessionRouteWatch watch(heard.Callbacks(), ScriptedNetwork(sent));
  watch.NoteProbe(Probe(ProbeTarget::Outer, -1));  // before the start: nothing to note yet
  watch.Start("dest.test", dir.path());
  ASSERT_TRUE(WaitForFile(file, "    第2跳 192.168.0.2(目的地)")) << ReadWholeFile(file);
  // The gateway's losses are not the outer host's outage.
  for (int i = 0; i < 5; ++i) watch.NoteProbe(Probe(ProbeTarget::Gateway, -1));
  for (int i = 0; i < 4; ++i) watch.NoteProbe(Probe(ProbeTarget::Outer, -1));
  watch.NoteProbe(Probe(ProbeTarget::Outer, 3));
  {
    std::unique_lock lock(heard.mutex);
    ASSERT_TRUE(heard.changed.wait_for(lock, std::chrono::seconds(60),
                                       [&] { return !heard.placed.empty(); }));
    ASSERT_EQ(heard.placed.size(), 1u);
    EXPECT_EQ(heard.placed[0].rfind("外网中断 ", 0), 0u) << heard.placed[0];
    EXPECT_NE(heard.placed[0].find("秒  路由1："), std::string::npos) << heard.placed[0];
  }
  watch.Stop();
  const std::string text = ReadWholeFile(file);
  EXPECT_EQ(text.rfind(std::string(kRouteLogTitle) + "\r\n", 0), 0u);
  EXPECT_NE(text.find(" 丢失:4次 路由1："), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  // Stopped: nothing more is sent or written.
  const int after = sent.load();
  watch.NoteProbe(Probe(ProbeTarget::Outer, -1));
  EXPECT_EQ(sent.load(), after);
  EXPECT_EQ(ReadWholeFile(file), text);
  EXPECT_EQ(heard.failures, 0);
}

TEST(SessionRouteWatch, ARouteFileThatCannotBeMadeIsSaidOnce) {
  test::TempDir dir;  // without the outer target's folder
  std::atomic<int> sent{0};
  Heard heard;
  SessionRouteWatch watch(heard.Callbacks(), ScriptedNetwork(sent));
  watch.Start("dest.test", dir.path());
  for (int i = 0; i < 600 && sent.load() < 4; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  watch.Stop();
  EXPECT_GE(sent.load(), 4) << "the watch runs on without its file";
  EXPECT_EQ(heard.failures, 1);
  EXPECT_FALSE(FileExists(dir.Join(TargetFolderName(ProbeTarget::Outer))));
}

// An IPv6 outer host on a system without ICMPv6 echo: nothing is sent, the file says why on a
// stamped line of its own, and so does the graph window's line.
TEST(SessionRouteWatch, SaysWhyTheRouteCannotBeWatched) {
  test::TempDir dir;
  ASSERT_TRUE(MakeDirectory(dir.Join(TargetFolderName(ProbeTarget::Outer))));
  const std::string file = JoinPath(dir.Join(TargetFolderName(ProbeTarget::Outer)), kRouteLogFileName);
  std::atomic<int> sent{0};
  RouteWatchServices services = ScriptedNetwork(sent);
  services.resolveAddress = [](std::string_view, const WakeEvent*) -> std::optional<IpAddress> {
    IpAddress address;
    address.family = IpFamily::V6;
    address.v6[0] = 0xfd;
    address.text = "fd00::2";
    return address;
  };
  services.ipv6Problem = [] { return std::string("no ICMPv6 here"); };
  Heard heard;
  SessionRouteWatch watch(heard.Callbacks(), services);
  watch.Start("dest6.test", dir.path());
  {
    std::unique_lock lock(heard.mutex);
    ASSERT_TRUE(heard.changed.wait_for(lock, std::chrono::seconds(60),
                                       [&] { return !heard.placed.empty(); }));
    EXPECT_EQ(heard.placed, std::vector<std::string>{std::string(kRouteWatchNoIpv6Text)});
  }
  watch.Stop();
  const std::string text = ReadWholeFile(file);
  const std::string title = std::string(kRouteLogTitle) + "\r\n";
  ASSERT_EQ(text.substr(0, title.size()), title);
  EXPECT_EQ(text.substr(title.size() + 19), "    " + std::string(kRouteWatchNoIpv6Text) + "\r\n");
  EXPECT_EQ(sent.load(), 0);
}

}  // namespace
}  // namespace qv::app
