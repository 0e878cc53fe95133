// The record list window in this process, filled from a scripted session: the lines and the
// "无数据" labels of the four lists, the snapshot kept while the window stays open, the
// episodes since shown after reopening, and a close during the fill.
#include "app/record_list_window.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "app/pump_until.h"
#include "app/win/win_text.h"
#include "app/window_contract.h"
#include "core/session.h"
#include "core/session_fixture.h"
#include "support/temp_dir.h"

namespace qv::app {
namespace {

using test::PumpFor;
using test::PumpUntil;

// The lines a list box shows, in order.
std::vector<std::string> Lines(size_t row) {
  HWND list = GetDlgItem(RecordListWindowHandle(), kIdRecordList0 + static_cast<int>(row));
  std::vector<std::string> lines;
  LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    std::wstring text(static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
    LRESULT got = SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    lines.push_back(Gbk(text));
  }
  return lines;
}

bool EmptyLabelShown(size_t row) {
  HWND label = GetDlgItem(RecordListWindowHandle(), kIdRecordEmpty0 + static_cast<int>(row));
  return (GetWindowLongPtrW(label, GWL_STYLE) & WS_VISIBLE) != 0;
}

bool Filled() {
  HWND window = RecordListWindowHandle();
  return window && GetPropW(window, kRecordFilledProperty) != nullptr;
}

// Gates one probe of a target until the test opens the gate.
class ProbeGate {
 public:
  void Arrive() {
    std::unique_lock lock(mutex_);
    arrived_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
  }
  bool WaitArrived() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [this] { return arrived_; });
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool arrived_ = false, open_ = false;
};

const std::string kStart = "发生在:2020-03-05 09:07:03  约:";

class RecordListWindowTest : public testing::Test {
 protected:
  void TearDown() override {
    gate_.Open();
    CloseRecordListWindow();
    JoinRecordFills();
  }

  RecordSource Source() {
    return
        [this](ProbeTarget target, EpisodeKind kind) { return session_->RecordList(target, kind); };
  }

  qv::test::TempDir dir_;
  qv::test::RecordingView view_;
  qv::test::ScriptedNetwork net_;
  ProbeGate gate_;
  std::unique_ptr<Session> session_;
};

TEST_F(RecordListWindowTest, WithNoEpisodesAllFourListsShowNoData) {
  session_ = std::make_unique<Session>(view_, net_.services(dir_.path()));
  OpenRecordListWindow(nullptr, Source());
  ASSERT_TRUE(PumpUntil(Filled));
  HWND window = RecordListWindowHandle();
  EXPECT_EQ(ControlText(window), "记录列表");
  RECT rect{};
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect.right - rect.left, kRecordListWidth);
  EXPECT_EQ(rect.bottom - rect.top, kRecordListHeight);
  const char* captions[] = {"IP高ping值列表", "IP超时/丢包列表", "网址高ping值列表",
                            "网址超时/丢包列表"};
  for (size_t row = 0; row < 4; ++row) {
    EXPECT_EQ(ControlText(GetDlgItem(window, kIdRecordGroup0 + static_cast<int>(row))),
              captions[row]);
    EXPECT_EQ(ControlText(GetDlgItem(window, kIdRecordEmpty0 + static_cast<int>(row))), "无数据");
    EXPECT_TRUE(EmptyLabelShown(row)) << row;
    EXPECT_TRUE(Lines(row).empty()) << row;
  }
}

// Episodes of all four kinds. Gateway (exact durations: its probes drive the clock): high
// pings 600 4000 20 (6.600 s) and 700 20 (1.700 s), then a failure that opens a timeout
// episode, held open while the window opens. Outer: two timeout episodes around a high ping.
TEST_F(RecordListWindowTest, ShowsASnapshotOfTheListsUntilReopened) {
  net_.script = {{{600, 4000, 20, 700, 20, -1, 20}, {-1, 20, 600, 20, -1, 20}}};
  net_.onProbe = [this](ProbeTarget target, size_t index) {
    if (target == ProbeTarget::Gateway && index == 6) gate_.Arrive();
  };
  SessionServices services = net_.services(dir_.path());
  services.probeLimit = 8;
  session_ = std::make_unique<Session>(view_, services);
  SessionSettings settings;
  settings.gatewayAddress = "gw";
  settings.outerAddress = "outer";
  settings.rules[0] = {true, 500, 0, true, 0};
  settings.rules[1] = {true, 500, 0, true, 0};
  ASSERT_EQ(session_->Start(settings), StartResult::Started);
  ASSERT_TRUE(gate_.WaitArrived());
  ASSERT_TRUE(PumpUntil([&] { return view_.shown(ProbeTarget::Outer).updates.size() == 8; }));
  ASSERT_EQ(view_.shown(ProbeTarget::Gateway).updates.size(), 6u);

  OpenRecordListWindow(nullptr, Source());
  ASSERT_TRUE(PumpUntil(Filled));
  HWND window = RecordListWindowHandle();
  EXPECT_EQ(Lines(0), (std::vector<std::string>{kStart + "6.600秒", kStart + "1.700秒"}));
  EXPECT_FALSE(EmptyLabelShown(0));
  // Only the open timeout episode: no line, and no "无数据" either.
  EXPECT_TRUE(Lines(1).empty());
  EXPECT_FALSE(EmptyLabelShown(1));
  // The outer durations depend on when the gateway moved the clock: only their form is fixed.
  const std::vector<std::string> outer[] = {Lines(2), Lines(3)};
  ASSERT_EQ(outer[0].size(), 1u);
  ASSERT_EQ(outer[1].size(), 2u);
  for (size_t row : {2, 3}) {
    for (const std::string& line : outer[row - 2]) {
      EXPECT_TRUE(std::regex_match(line, std::regex(kStart + "[0-9]+\\.[0-9]{3}秒"))) << line;
    }
    EXPECT_FALSE(EmptyLabelShown(row));
  }

  // The timeout episode closes (1020 ms elapsed - 20 + 5000 = 6.000 s); the open window keeps its
  // lists, also when a "查记录" brings it to the front.
  gate_.Open();
  session_->WaitForWorkers();
  ASSERT_EQ(session_->RecordList(ProbeTarget::Gateway, EpisodeKind::Timeout).lines.size(), 1u);
  OpenRecordListWindow(nullptr, Source());
  EXPECT_EQ(RecordListWindowHandle(), window);
  PumpFor(200);
  EXPECT_TRUE(Lines(1).empty());
  EXPECT_FALSE(EmptyLabelShown(1));

  // Reopened: the episode recorded since is there.
  CloseRecordListWindow();
  EXPECT_EQ(RecordListWindowHandle(), nullptr);
  OpenRecordListWindow(nullptr, Source());
  ASSERT_TRUE(PumpUntil(Filled));
  EXPECT_EQ(Lines(0), (std::vector<std::string>{kStart + "6.600秒", kStart + "1.700秒"}));
  EXPECT_EQ(Lines(1), (std::vector<std::string>{kStart + "6.000秒"}));
  EXPECT_FALSE(EmptyLabelShown(1));
  EXPECT_EQ(Lines(2), outer[0]);
  EXPECT_EQ(Lines(3), outer[1]);
  session_->FinishStop();
}

TEST_F(RecordListWindowTest, ASecondOpeningRestoresAMinimisedWindow) {
  session_ = std::make_unique<Session>(view_, net_.services(dir_.path()));
  OpenRecordListWindow(nullptr, Source());
  HWND window = RecordListWindowHandle();
  ShowWindow(window, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(window));
  OpenRecordListWindow(nullptr, Source());
  EXPECT_EQ(RecordListWindowHandle(), window);
  EXPECT_FALSE(IsIconic(window));
}

// The source stands for a list whose lock a probe worker holds: the fill waits in it. The
// window closes at once, and the worker, let go, ends without touching the window again.
TEST_F(RecordListWindowTest, ClosingDuringTheFillEndsTheWorkerWithoutWaitingForIt) {
  ProbeGate inSource;
  std::atomic<int> calls{0};
  OpenRecordListWindow(nullptr, [&](ProbeTarget, EpisodeKind) {
    ++calls;
    inSource.Arrive();
    RecordListContent content;
    content.recordCount = 1;
    content.lines = {"line"};
    return content;
  });
  ASSERT_TRUE(inSource.WaitArrived());
  EXPECT_EQ(RecordFillsRunning(), 1u);
  CloseRecordListWindow();  // returns while the worker still waits
  EXPECT_EQ(RecordListWindowHandle(), nullptr);
  EXPECT_EQ(RecordFillsRunning(), 1u);
  inSource.Open();
  ASSERT_TRUE(PumpUntil([] { return RecordFillsRunning() == 0; }));
  EXPECT_EQ(calls.load(), 1);  // it stopped before the next list
  JoinRecordFills();
}

TEST(RecordRows, RefusesEveryRowOnceClosed) {
  RecordRows rows;
  EXPECT_TRUE(rows.Post({0, {}}));
  EXPECT_FALSE(rows.closed());
  rows.Close();
  EXPECT_TRUE(rows.closed());
  EXPECT_FALSE(rows.Post({1, {}}));
  EXPECT_TRUE(rows.TakeAll().empty());
}

}  // namespace
}  // namespace qv::app
