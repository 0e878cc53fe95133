// The live graph's model: what each view holds, where the outer outages lie, and that a
// month of probes fits in the same memory as a minute.
#include "report/live_graph.h"

#include <gtest/gtest.h>

#include "core/flow_line.h"
#include "report/graph_text.h"

namespace qv {
namespace {

constexpr int64_t kStart = 1'600'000'000;
constexpr ProbeTarget kGw = ProbeTarget::Gateway, kOut = ProbeTarget::Outer;

// Both targets once a second for `seconds`, from `from`: the gateway 2 ms, the outer host 40.
void Steady(LiveGraph& graph, int64_t from, int64_t seconds) {
  for (int64_t s = from; s < from + seconds; ++s) {
    graph.Add(kGw, s, 2);
    graph.Add(kOut, s, 40);
  }
}

TEST(LiveGraph, ViewsSpanTheirLengthEndingAtTheLastProbe) {
  struct Case {
    int64_t seconds;
    GraphView view;
    GraphSpan expected;  // relative to kStart
  };
  const Case cases[] = {
      {30, GraphView::LastTenMinutes, {0, 600}},  // a short session starts at its first second
      {30, GraphView::LastHour, {0, 3600}},
      {30, GraphView::WholeSession, {0, 30}},
      {4000, GraphView::LastTenMinutes, {3400, 4000}},
      {4000, GraphView::LastHour, {400, 4000}},
      {4000, GraphView::WholeSession, {0, 4000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    SCOPED_TRACE(static_cast<int>(c.view));
    LiveGraph graph;
    Steady(graph, kStart, c.seconds);
    const GraphSpan span = graph.ViewSpan(c.view);
    EXPECT_EQ(span.from - kStart, c.expected.from);
    EXPECT_EQ(span.to - kStart, c.expected.to);
  }
}

TEST(LiveGraph, SummaryMergesMinMaxMeanAndLossesPerTarget) {
  LiveGraph graph;
  graph.Add(kGw, kStart, 3);
  graph.Add(kGw, kStart + 1, 9);
  graph.Add(kGw, kStart + 2, -1);
  graph.Add(kOut, kStart + 1, 50);
  const EnvelopeCell gw = graph.Summary(kGw, {kStart, kStart + 3});
  EXPECT_EQ(gw.minMs, 3);
  EXPECT_EQ(gw.maxMs, 9);
  EXPECT_EQ(gw.replies, 2u);
  EXPECT_EQ(gw.losses, 1u);
  EXPECT_EQ(gw.sumMs, 12u);
  const EnvelopeCell second = graph.Summary(kGw, {kStart + 1, kStart + 2});
  EXPECT_EQ(second.minMs, 9);
  EXPECT_EQ(second.replies, 1u);
  const EnvelopeCell out = graph.Summary(kOut, {kStart, kStart + 3});
  EXPECT_EQ(out.replies, 1u);
  EXPECT_EQ(out.maxMs, 50);
  EXPECT_EQ(graph.Summary(kOut, {kStart + 2, kStart + 3}).replies, 0u);
}

// Past the ring's hour the same span is read from the session's wider columns: the counts
// still add up, only the time resolution is coarser.
TEST(LiveGraph, OldSpansComeFromTheSessionColumns) {
  LiveGraph graph;
  Steady(graph, kStart, 2 * LiveGraph::kRecentSeconds);
  graph.Add(kGw, kStart + 100, -1);  // older than the ring's hour: columns only
  const GraphSpan firstHour{kStart, kStart + LiveGraph::kRecentSeconds};
  const EnvelopeCell cell = graph.Summary(kGw, firstHour);
  EXPECT_EQ(cell.replies, uint64_t(LiveGraph::kRecentSeconds));
  EXPECT_EQ(cell.losses, 1u);
  const GraphSpan lastHour = graph.ViewSpan(GraphView::LastHour);
  EXPECT_EQ(graph.Summary(kGw, lastHour).replies, uint64_t(LiveGraph::kRecentSeconds));
  EXPECT_EQ(graph.Summary(kGw, lastHour).losses, 0u);
}

TEST(LiveGraph, OuterOutagesRunFromTheFirstLostSendToTheFirstAnsweredSend) {
  LiveGraph graph;
  Steady(graph, kStart, 10);
  graph.Add(kGw, kStart + 15, 2);  // the gateway's probes do not open outages
  graph.Add(kGw, kStart + 16, -1);
  EXPECT_EQ(graph.OpenOutage(), nullptr);
  graph.Add(kOut, kStart + 15, -1);
  ASSERT_NE(graph.OpenOutage(), nullptr);
  graph.SetOpenOutageVerdict(Verdict::BeyondGateway);
  graph.Add(kOut, kStart + 20, -1);
  EXPECT_EQ(graph.OpenOutage()->endMs, (kStart + 20) * 1000);
  graph.Add(kOut, kStart + 21, 300);
  EXPECT_EQ(graph.OpenOutage(), nullptr);
  ASSERT_EQ(graph.outages().size(), 1u);
  const GraphOutage& o = graph.outages()[0];
  EXPECT_EQ(o.startMs, (kStart + 10) * 1000);
  EXPECT_EQ(o.endMs, (kStart + 21) * 1000 - 300);
  EXPECT_EQ(o.verdict, Verdict::BeyondGateway);
  EXPECT_FALSE(o.open);
  EXPECT_EQ(graph.lastEnded().endMs, o.endMs);
  graph.SetOpenOutageVerdict(Verdict::Local);  // nothing open: changes nothing
  EXPECT_EQ(graph.outages()[0].verdict, Verdict::BeyondGateway);
}

// Beyond the cap the closest neighbours merge (differing verdicts become Mixed); the open
// outage and the last ended one stay as they are.
TEST(LiveGraph, OutagesAreCappedByMergingTheClosestNeighbours) {
  LiveGraph graph;
  int64_t s = kStart;
  for (size_t i = 0; i < LiveGraph::kMaxOutages; ++i) {
    graph.Add(kOut, s, -1);
    graph.SetOpenOutageVerdict(i % 2 ? Verdict::Local : Verdict::BeyondGateway);
    graph.Add(kOut, s + 1, 20);
    s += (i == 7) ? 7 : 60;  // outages 7 and 8 are the closest
  }
  graph.Add(kOut, s, -1);  // one more than the cap
  EXPECT_EQ(graph.outages().size(), LiveGraph::kMaxOutages);
  EXPECT_TRUE(graph.outages().back().open);
  EXPECT_EQ(graph.outages()[7].verdict, Verdict::Mixed);
  EXPECT_EQ(graph.outages().front().startMs, (kStart - 5) * 1000);
  for (size_t i = 1; i < graph.outages().size(); ++i) {
    EXPECT_LE(graph.outages()[i - 1].endMs, graph.outages()[i].startMs) << i;
  }
}

// 30 days of both targets, once a second: the memory stays what it was after a minute and
// the whole session is still counted.
TEST(LiveGraph, AMonthFitsInTheSameMemoryAsAMinute) {
  LiveGraph graph;
  Steady(graph, kStart, 60);
  const size_t minute = graph.MemoryBytes();
  const int64_t month = 30 * 86400;
  for (int64_t s = kStart + 60; s < kStart + month; ++s) {
    graph.Add(kGw, s, 2);
    graph.Add(kOut, s, (s % 600 == 0) ? -1 : 40);
  }
  EXPECT_EQ(graph.MemoryBytes(), minute);
  EXPECT_LE(graph.session().columnCount(), Envelope::kMaxColumns);
  EXPECT_LE(graph.outages().size(), LiveGraph::kMaxOutages);
  const EnvelopeCell all = graph.Summary(kGw, graph.ViewSpan(GraphView::WholeSession));
  EXPECT_EQ(all.replies, uint64_t(month));
  const EnvelopeCell tenMinutes = graph.Summary(kOut, graph.ViewSpan(GraphView::LastTenMinutes));
  EXPECT_EQ(tenMinutes.replies + tenMinutes.losses, 600u);
}

TEST(LiveGraph, ClearForgetsTheSession) {
  LiveGraph graph;
  Steady(graph, kStart, 5);
  graph.Add(kOut, kStart + 9, -1);
  const uint64_t version = graph.version();
  graph.Clear();
  EXPECT_TRUE(graph.empty());
  EXPECT_TRUE(graph.outages().empty());
  EXPECT_NE(graph.version(), version);
  Steady(graph, kStart + 1000, 1);
  EXPECT_EQ(graph.firstSecond(), kStart + 1000);
  EXPECT_EQ(graph.Summary(kGw, {kStart, kStart + 10}).replies, 0u);
}

TEST(GraphText, PointerTextByteExact) {
  const int64_t at = StampSeconds("2020-09-13 12:26:40");
  LiveGraph graph;
  graph.Add(kGw, at, 1);
  graph.Add(kGw, at + 1, 4);
  graph.Add(kGw, at + 2, -1);
  graph.Add(kOut, at + 10, -1);
  struct Case {
    GraphSpan span;
    const char* expected;
  };
  const Case cases[] = {
      {{at, at + 1}, "2020-09-13 12:26:40  IP：1~1ms 平均 1ms 丢包 0/1  外网：无记录"},
      {{at, at + 5}, "2020-09-13 12:26:40 ~ 12:26:44  IP：1~4ms 平均 3ms 丢包 1/3  外网：无记录"},
      {{at + 10, at + 11}, "2020-09-13 12:26:50  IP：无记录  外网： 丢包 1/1"},
  };
  for (const Case& c : cases) EXPECT_EQ(PointerText(graph, c.span), c.expected);
}

TEST(GraphText, TickLabelsFollowTheSpan) {
  const int64_t at = StampSeconds("2020-09-13 12:26:40");
  EXPECT_EQ(GraphTickStep(600), 300);
  EXPECT_EQ(GraphTickStep(3600), 600);
  EXPECT_EQ(GraphTickStep(30 * 86400), 604800);
  EXPECT_EQ(GraphTickLabel(at, 300), "12:26:40");
  EXPECT_EQ(GraphTickLabel(at, 3600), "12:26");
  EXPECT_EQ(GraphTickLabel(at, 86400), "09-13 12:26");
  EXPECT_EQ(GraphTickLabel(at, 3 * 365 * 86400), "2020-09-13");
  EXPECT_EQ(GraphTickLabel(at, int64_t{100} * 365 * 86400), "2020");
}

// However long the span (a clock set wrong can stamp one probe 1970 and the next 9999), the
// axis gets a handful of ticks, never one per month of the span.
TEST(GraphText, AboutEightTicksWhateverTheSpan) {
  const int64_t from = StampSeconds("1970-01-02 00:00:00");
  const int64_t spans[] = {1,
                           59,
                           3600,
                           86400,
                           30 * 86400,
                           200 * 86400,
                           400 * 86400,
                           int64_t{3653} * 86400,
                           StampSeconds("9999-12-31 23:59:59") - from};
  for (int64_t span : spans) {
    SCOPED_TRACE(span);
    const std::vector<int64_t> ticks = GraphTicks(from, from + span);
    EXPECT_LE(ticks.size(), 9u);
    if (span >= 60) {
      EXPECT_GE(ticks.size(), 2u);
    }
    for (int64_t s : ticks) {
      EXPECT_GT(s, from);
      EXPECT_LT(s, from + span);
    }
  }
  EXPECT_LE(INT64_MAX / GraphTickStep(INT64_MAX), 8);  // ends, whatever it is given
  EXPECT_EQ(GraphTicks(-25, 30), (std::vector<int64_t>{-20, -10, 0, 10, 20}));
  EXPECT_EQ(GraphTicks(20, 75), (std::vector<int64_t>{30, 40, 50, 60, 70}));
  // Spans of years are labelled on January 1 of round years.
  std::vector<std::string> years;
  for (int64_t s : GraphTicks(from, StampSeconds("9999-12-31 23:59:59"))) {
    years.push_back(StampText(s));
  }
  EXPECT_EQ(years, (std::vector<std::string>{"2000-01-01 00:00:00", "3000-01-01 00:00:00",
                                             "4000-01-01 00:00:00", "5000-01-01 00:00:00",
                                             "6000-01-01 00:00:00", "7000-01-01 00:00:00",
                                             "8000-01-01 00:00:00", "9000-01-01 00:00:00"}));
  EXPECT_FALSE(SpanCannotBeASession(int64_t{3653} * 86400));
  EXPECT_TRUE(SpanCannotBeASession(int64_t{3653} * 86400 + 1));
}

}  // namespace
}  // namespace qv
