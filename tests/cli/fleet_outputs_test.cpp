// The pieces of the outputs for long runs and fleets: listen addresses, the atomic metrics
// file and the metrics text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "cli/fleet_options.h"
#include "cli/outputs/metrics_file.h"
#include "cli/outputs/metrics_text.h"
#include "platform/fs.h"
#include "support/temp_dir.h"

namespace qv::cli {
namespace {

TEST(ParseListenAddress, PortAloneStaysOnThisMachine) {
  struct Case {
    const char* text;
    const char* host;  // nullptr: refused
    uint16_t port;
  };
  const Case cases[] = {
      {"9100", "127.0.0.1", 9100},
      {"0.0.0.0:9100", "0.0.0.0", 9100},
      {"[::1]:80", "::1", 80},
      {"localhost:65535", "localhost", 65535},
      {"0", nullptr, 0},
      {"65536", nullptr, 0},
      {":9100", nullptr, 0},
      {"::1:80", nullptr, 0},
      {"host:", nullptr, 0},
      {"9100x", nullptr, 0},
      {"", nullptr, 0},
  };
  for (const Case& c : cases) {
    const auto got = ParseListenAddress(c.text);
    // ASSERT rather than EXPECT, so a text accepted or refused against the table stops the test
    // before got is dereferenced or compared with a null host.
    ASSERT_EQ(got.has_value(), c.host != nullptr) << c.text;
    if (!got) continue;
    EXPECT_EQ(got->host, c.host);
    EXPECT_EQ(got->port, c.port);
  }
}

// Writing twice to one path checks that the second write replaces the first; the directory scan
// then checks that no temporary sibling is left behind, and a path inside a missing directory must
// report failure.
TEST(WriteFileAtomically, ReplacesTheFileAndLeavesNoTemporaryFile) {
  test::TempDir dir;
  const std::string path = dir.path() + "/quorvane.prom";
  ASSERT_TRUE(WriteFileAtomically(path, "first\n"));
  ASSERT_TRUE(WriteFileAtomically(path, "second\n"));
  EXPECT_EQ(ReadWholeFile(path), "second\n");
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.fsPath())) {
    ++files;
    EXPECT_EQ(entry.path().filename(), "quorvane.prom");
  }
  EXPECT_EQ(files, 1u);
  EXPECT_FALSE(WriteFileAtomically(dir.path() + "/missing/quorvane.prom", "x"));
}

// Builds a probe result with the bucket ClassifyLatency gives its latency. The gateway reports a
// fixed address; the outer one reports a"b, whose quote must come out escaped in label values.
ProbeUpdate Probe(ProbeTarget target, int32_t latencyMs, int32_t status) {
  ProbeUpdate u;
  u.target = target;
  u.latencyMs = latencyMs;
  u.bucket = ClassifyLatency(latencyMs).bucket;
  u.status = status;
  u.address = target == ProbeTarget::Gateway ? "198.18.0.1" : "a\"b";
  return u;
}

// Gateway: 20 ms, a 300 ms reply that opens a high-ping episode, a time-out and a failure of
// an unresolved name; outer: nothing yet.
TEST(MetricsText, EveryFamilyForBothTargets) {
  // An injected clock: the book takes the start time when it is built, and the clock is moved one
  // second before the gateway's probes, so the gateway's last-probe time is 1766030001.25 while
  // the outer target, never probed, still shows the start.
  double clock = 1766030000.25;
  FiguresBook book({"gw", "a\"b"}, [&clock] { return clock; });
  clock += 1;
  book.OnProbe(Probe(ProbeTarget::Gateway, 20, 0));
  ProbeUpdate high = Probe(ProbeTarget::Gateway, 300, 0);
  high.openedEpisodes = {{EpisodeKind::HighPing, "2020-03-05 09:07:03"}};
  book.OnProbe(high);
  // Status 11010 is counted as a timeout and -1 as a failure; the two losses in a row make the
  // longest loss run 2 and leave the replies' histogram untouched.
  book.OnProbe(Probe(ProbeTarget::Gateway, -1, 11010));
  book.OnProbe(Probe(ProbeTarget::Gateway, -1, -1));
  // Worked figures: the replies 20 and 300 ms sum to 0.32 s with count 2 and average 0.16 s; 20
  // falls in the 0.08 bucket and 300 in the 0.4 one; jitter is 300 minus 20, 0.28 s; the high-ping
  // episode is open but not closed.
  EXPECT_EQ(MetricsText(book.Snapshot()),
            R"(# HELP quorvane_target_info The address each target probes.
# TYPE quorvane_target_info gauge
quorvane_target_info{target="gateway",address="198.18.0.1"} 1
quorvane_target_info{target="outer",address="a\"b"} 1
# HELP quorvane_rtt_seconds Round-trip time of the replies, by the program's latency classes.
# TYPE quorvane_rtt_seconds histogram
quorvane_rtt_seconds_bucket{target="gateway",le="0.08"} 1
quorvane_rtt_seconds_bucket{target="gateway",le="0.16"} 1
quorvane_rtt_seconds_bucket{target="gateway",le="0.24"} 1
quorvane_rtt_seconds_bucket{target="gateway",le="0.4"} 2
quorvane_rtt_seconds_bucket{target="gateway",le="0.64"} 2
quorvane_rtt_seconds_bucket{target="gateway",le="0.999"} 2
quorvane_rtt_seconds_bucket{target="gateway",le="+Inf"} 2
quorvane_rtt_seconds_sum{target="gateway"} 0.32
quorvane_rtt_seconds_count{target="gateway"} 2
quorvane_rtt_seconds_bucket{target="outer",le="0.08"} 0
quorvane_rtt_seconds_bucket{target="outer",le="0.16"} 0
quorvane_rtt_seconds_bucket{target="outer",le="0.24"} 0
quorvane_rtt_seconds_bucket{target="outer",le="0.4"} 0
quorvane_rtt_seconds_bucket{target="outer",le="0.64"} 0
quorvane_rtt_seconds_bucket{target="outer",le="0.999"} 0
quorvane_rtt_seconds_bucket{target="outer",le="+Inf"} 0
quorvane_rtt_seconds_sum{target="outer"} 0
quorvane_rtt_seconds_count{target="outer"} 0
# HELP quorvane_average_rtt_seconds The running average as the program shows it (a loss repeats the average).
# TYPE quorvane_average_rtt_seconds gauge
quorvane_average_rtt_seconds{target="gateway"} 0.16
quorvane_average_rtt_seconds{target="outer"} 0
# HELP quorvane_rtt_quantile_seconds Median, 95th and 99th percentile of the replies (within 1/64 of the exact value).
# TYPE quorvane_rtt_quantile_seconds summary
quorvane_rtt_quantile_seconds{target="gateway",quantile="0.5"} 0.02
quorvane_rtt_quantile_seconds{target="gateway",quantile="0.95"} 0.3
quorvane_rtt_quantile_seconds{target="gateway",quantile="0.99"} 0.3
quorvane_rtt_quantile_seconds_sum{target="gateway"} 0.32
quorvane_rtt_quantile_seconds_count{target="gateway"} 2
quorvane_rtt_quantile_seconds_sum{target="outer"} 0
quorvane_rtt_quantile_seconds_count{target="outer"} 0
# HELP quorvane_rtt_max_seconds The slowest reply.
# TYPE quorvane_rtt_max_seconds gauge
quorvane_rtt_max_seconds{target="gateway"} 0.3
# HELP quorvane_jitter_seconds Mean absolute difference of consecutive replies, in probe order.
# TYPE quorvane_jitter_seconds gauge
quorvane_jitter_seconds{target="gateway"} 0.28
# HELP quorvane_probes_total Probes by result and status code.
# TYPE quorvane_probes_total counter
quorvane_probes_total{target="gateway",result="failure",code="-1"} 1
quorvane_probes_total{target="gateway",result="reply",code="0"} 2
quorvane_probes_total{target="gateway",result="timeout",code="11010"} 1
quorvane_probes_total{target="outer",result="failure",code="-1"} 0
quorvane_probes_total{target="outer",result="reply",code="0"} 0
quorvane_probes_total{target="outer",result="timeout",code="11010"} 0
# HELP quorvane_longest_loss_run_probes The longest run of lost probes.
# TYPE quorvane_longest_loss_run_probes gauge
quorvane_longest_loss_run_probes{target="gateway"} 2
quorvane_longest_loss_run_probes{target="outer"} 0
# HELP quorvane_episodes_opened_total Fluctuation episodes opened, by kind.
# TYPE quorvane_episodes_opened_total counter
quorvane_episodes_opened_total{target="gateway",kind="high_ping"} 1
quorvane_episodes_opened_total{target="gateway",kind="timeout"} 0
quorvane_episodes_opened_total{target="outer",kind="high_ping"} 0
quorvane_episodes_opened_total{target="outer",kind="timeout"} 0
# HELP quorvane_episodes_closed_total Fluctuation episodes closed, by kind.
# TYPE quorvane_episodes_closed_total counter
quorvane_episodes_closed_total{target="gateway",kind="high_ping"} 0
quorvane_episodes_closed_total{target="gateway",kind="timeout"} 0
quorvane_episodes_closed_total{target="outer",kind="high_ping"} 0
quorvane_episodes_closed_total{target="outer",kind="timeout"} 0
# HELP quorvane_episode_open 1 while an episode of the kind is open.
# TYPE quorvane_episode_open gauge
quorvane_episode_open{target="gateway",kind="high_ping"} 1
quorvane_episode_open{target="gateway",kind="timeout"} 0
quorvane_episode_open{target="outer",kind="high_ping"} 0
quorvane_episode_open{target="outer",kind="timeout"} 0
# HELP quorvane_build_info The program's version.
# TYPE quorvane_build_info gauge
quorvane_build_info{version=")" QV_VERSION R"("} 1
# HELP quorvane_start_time_seconds When the session began, in Unix time.
# TYPE quorvane_start_time_seconds gauge
quorvane_start_time_seconds 1766030000.25
# HELP quorvane_last_probe_time_seconds When a probe of the target last ended, in Unix time (the start until one has).
# TYPE quorvane_last_probe_time_seconds gauge
quorvane_last_probe_time_seconds{target="gateway"} 1766030001.25
quorvane_last_probe_time_seconds{target="outer"} 1766030000.25
)");
}

// What `promtool check metrics` says of `text` (its lint findings), or nothing without promtool.
std::optional<std::string> PromtoolFindings(const std::string& text, const test::TempDir& dir) {
  // Returns nothing when promtool is not an executable at that path, which the caller turns into a
  // skipped test.
  if (access("/usr/bin/promtool", X_OK) != 0) return std::nullopt;
  const std::string path = dir.path() + "/metrics.txt";
  EXPECT_TRUE(WriteFileAtomically(path, text));
  // The shell feeds the file on stdin, and 2>&1 puts promtool's findings into the pipe whichever
  // stream it writes them to.
  std::FILE* pipe = popen(("/usr/bin/promtool check metrics <" + path + " 2>&1").c_str(), "r");
  std::string findings;
  char buffer[512];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) findings.append(buffer, n);
  // A non-zero status from pclose appends a marker, so a failing promtool can never compare equal
  // to the empty string.
  if (pclose(pipe) != 0) findings += "(promtool failed)";
  return findings;
}

// Before the first probe and with every kind of row: the text Prometheus's own checker reads
// without a finding (a quantile label on a gauge was one).
TEST(MetricsText, PromtoolFindsNothingToLint) {
  test::TempDir dir;
  FiguresBook book({"198.18.0.1", "198.18.3.2"});
  // First with no probe at all, so families with only zero or absent rows must also pass the lint.
  const auto before = PromtoolFindings(MetricsText(book.Snapshot()), dir);
  if (!before) GTEST_SKIP() << "no promtool (tools/setup.sh installs it)";
  EXPECT_EQ(*before, "");
  book.OnProbe(Probe(ProbeTarget::Gateway, 20, 0));
  book.OnProbe(Probe(ProbeTarget::Gateway, -1, 11010));
  book.OnProbe(Probe(ProbeTarget::Outer, -1, -1));
  // A 700 ms reply that opens a high-ping episode on the outer target, so the episode and quantile
  // rows appear with data.
  ProbeUpdate high = Probe(ProbeTarget::Outer, 700, 0);
  high.openedEpisodes = {{EpisodeKind::HighPing, "2020-03-05 09:07:03"}};
  book.OnProbe(high);
  EXPECT_EQ(PromtoolFindings(MetricsText(book.Snapshot()), dir), "");
  // down is an outage judged to lie beyond the gateway; up copies it and clears only outerDown and
  // outageJudged, so the verdict stays BeyondGateway while the outer target is up again.
  LineNow down;
  down.anyTrouble = down.outerDown = down.outageJudged = true;
  down.verdict = Verdict::BeyondGateway;
  LineNow up = down;
  up.outerDown = up.outageJudged = false;
  book.NoteDiagnosis(ProbeTarget::Outer, 1000, 20, up);  // one lost probe: 6 s down
  book.NoteDiagnosis(ProbeTarget::Outer, 1006, -1, down);
  book.NoteDiagnosis(ProbeTarget::Outer, 1008, 20, up);
  // With a diagnosis noted, the verdict gauge and the per-verdict outage seconds appear and must
  // still pass the lint.
  const std::string diagnosed = MetricsText(book.Snapshot());
  EXPECT_NE(diagnosed.find("quorvane_diagnosis_verdict{verdict=\"beyond_gateway\"} 1\n"),
            std::string::npos);
  EXPECT_NE(diagnosed.find(
                "quorvane_outage_seconds_total{target=\"outer\",verdict=\"beyond_gateway\"} 6\n"),
            std::string::npos);
  EXPECT_EQ(PromtoolFindings(diagnosed, dir), "");
}

// Both workers at once, as fast as they go: the writer's thread coalesces the rewrites, and
// what is pending when it ends is written before it goes.
TEST(MetricsFileWriter, TheLastFileHoldsEveryProbe) {
  test::TempDir dir;
  const std::string path = dir.path() + "/quorvane.prom";
  FiguresBook book({"gw", "ww"});
  {
    // The writer lives in this block, so its destructor, which writes whatever is still pending,
    // has run before the file is read.
    MetricsFileWriter writer(path, book);
    auto worker = [&](ProbeTarget target) {
      for (int i = 0; i < 1000; ++i) {
        const ProbeUpdate u = Probe(target, 20, 0);
        // The book is updated before the writer is told, so a rewrite triggered by this probe sees
        // it counted.
        book.OnProbe(u);
        writer.OnProbe(u);
      }
    };
    // Two threads of 1000 probes each race through OnProbe; with rewrites coalesced, intermediate
    // files may be skipped, but the last one must show 1000 replies per target.
    std::thread gateway(worker, ProbeTarget::Gateway), outer(worker, ProbeTarget::Outer);
    gateway.join();
    outer.join();
  }
  const std::string text = ReadWholeFile(path);
  EXPECT_NE(
      text.find("quorvane_probes_total{target=\"gateway\",result=\"reply\",code=\"0\"} 1000\n"),
      std::string::npos);
  EXPECT_NE(text.find("quorvane_probes_total{target=\"outer\",result=\"reply\",code=\"0\"} 1000\n"),
            std::string::npos);
}

}  // namespace
}  // namespace qv::cli
