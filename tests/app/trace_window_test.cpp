// The route trace window in this process, with a scripted network: hops answer from a table or
// hold their probe until the stop, names resolve from a table, and notices and messages are
// recorded instead of shown. Nothing leaves the machine.
// clang-format off
#include <windows.h>  // before every other Windows header
#include <commctrl.h>
// clang-format on

#include "app/trace_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/win/win_text.h"
#include "app/window_contract.h"

namespace qv::app {
namespace {

constexpr uint32_t kDestination = 0x0200a8c0;  // 192.168.0.2, network byte order
constexpr char kDestinationText[] = "192.168.0.2";
// The last octet goes in the top byte, so Router(1) is 0x0100000a.
uint32_t Router(uint8_t n) { return 0x0000000a | uint32_t(n) << 24; }  // 10.0.0.n

// Builds the reply a probe fills in: the answering address, an ip_status code and the round-trip
// time in milliseconds.
EchoReply Answer(uint32_t from, uint32_t status, uint32_t rttMs) {
  EchoReply reply;
  reply.address = from;
  reply.status = status;
  reply.roundTripTime = rttMs;
  return reply;
}

// Runs this thread's messages until `done` holds or 30 s passed (only a failing test waits).
template <class Done>
bool PumpUntil(Done done) {
  // The condition is checked before any dispatching, and Sleep(5) keeps the loop from spinning
  // between rounds.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(5);
  }
}

// What the window was told from both of its threads.
struct Record {
  // Guards every field, because the prober and resolver write from the trace's worker while the
  // test reads from this thread.
  std::mutex mutex;
  std::vector<std::string> notices, messages, lookups;
  std::vector<EchoRequest> sent;
  std::vector<size_t> dataSizes;
  int cancelled = 0;

  template <class T>
  std::vector<T> Copy(const std::vector<T>& items) {
    // Returns a snapshot taken under the lock, so an assertion compares a vector no worker changes
    // midway.
    std::lock_guard lock(mutex);
    return items;
  }
};

class TraceWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    ini_ = std::string(dir) + "qv_trace_window_test.ini";
    // Each test starts without a settings file, so the data size falls back to its default, which
    // the first test sees as 32.
    DeleteFileA(ini_.c_str());
  }
  void TearDown() override {
    window_.reset();
    DeleteFileA(ini_.c_str());
  }

  void StoreSize(const std::string& text) {
    // Writes the data size the window reads when it opens, under section "pingtest", key
    // "tracert".
    WritePrivateProfileStringA("pingtest", "tracert", text.c_str(), ini_.c_str());
  }
  std::string StoredSize() {
    char value[256] = "";
    // "<missing>" tells a key never written apart from one that holds an empty value.
    GetPrivateProfileStringA("pingtest", "tracert", "<missing>", value, sizeof value, ini_.c_str());
    return value;
  }

  // Hops answer from `replies` by TTL (missing ones time out), or hold until the stop when
  // `hold` is set and their TTL is at least `holdFrom`.
  TraceWindow& Make(std::map<int, EchoReply> replies, int holdFrom = 0) {
    TraceWindowServices s;
    s.trace.hopWaitMs = 50;
    s.trace.prober = [this, replies, holdFrom](const EchoRequest& request, EchoReply& reply,
                                               const WakeEvent& cancel) {
      {
        std::lock_guard lock(record_.mutex);
        // Every request is recorded first, even when noService_ then fails it, so Sent counts
        // attempts and dataSizes holds each payload length.
        record_.sent.push_back(request);
        record_.dataSizes.push_back(request.payload.size());
      }
      if (noService_) return EchoOutcome::NoService;
      // With holdFrom at 0 no probe is held; otherwise a probe at or past that TTL blocks on the
      // cancel event until the window stops the trace, then reports Cancelled.
      if (holdFrom > 0 && request.ttl >= holdFrom) {
        WaitForSingleObject(reinterpret_cast<HANDLE>(cancel.native()), INFINITE);
        std::lock_guard lock(record_.mutex);
        ++record_.cancelled;
        return EchoOutcome::Cancelled;
      }
      const auto found = replies.find(request.ttl);
      // A TTL that is not in the table times out from address 0, which the window lists as "*".
      reply = found != replies.end() ? found->second : Answer(0, ip_status::kReqTimedOut, 0);
      return EchoOutcome::Finished;
    };
    s.trace.resolve = [this](std::string_view host,
                             const WakeEvent*) -> std::optional<Ipv4Address> {
      {
        std::lock_guard lock(record_.mutex);
        record_.lookups.emplace_back(host);
      }
      // Bounded, so that a window that does not serve messages meanwhile fails, not hangs.
      if (holdLookups_) {
        // Lets the timer test see that the window is inside a lookup before it closes the window.
        ++lookupsStarted_;
        WaitForSingleObject(holdLookups_, 5000);
      }
      ++lookupsEnded_;
      // Both the name and the dotted text resolve to the destination, so a trace opened on either
      // reaches it; every other host fails to resolve.
      if (host == "dest.test" || host == kDestinationText) {
        return Ipv4Address{kDestination, kDestinationText};
      }
      return std::nullopt;
    };
    // Engine messages and window notices are kept apart: an unknown host shows up as a message,
    // while a finished or failed trace shows up as a notice.
    s.trace.showMessage = [this](std::string_view text) {
      std::lock_guard lock(record_.mutex);
      record_.messages.emplace_back(text);
    };
    s.notice = [this](std::string_view text) {
      std::lock_guard lock(record_.mutex);
      record_.notices.emplace_back(text);
    };
    s.settingsPath = ini_;
    window_ = std::make_unique<TraceWindow>(std::move(s));
    return *window_;
  }

  HWND Item(int id) { return GetDlgItem(window_->hwnd(), id); }
  std::string Text(int id) { return ControlText(Item(id)); }
  bool Enabled(int id) { return IsWindowEnabled(Item(id)) != FALSE; }
  void Click(int id) { SendMessageW(Item(id), BM_CLICK, 0, 0); }
  size_t Notices() { return record_.Copy(record_.notices).size(); }
  size_t Sent() { return record_.Copy(record_.sent).size(); }
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    const LRESULT count = SendMessageW(Item(kIdTraceList), LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      wchar_t text[512] = L"";
      SendMessageW(Item(kIdTraceList), LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
      lines.push_back(Gbk(text));
    }
    return lines;
  }
  int ListHeight() {
    RECT r;
    GetWindowRect(Item(kIdTraceList), &r);
    return r.bottom - r.top;
  }
  void ResizeTo(int height) {
    // Only the height changes: the width stays at 385, and SWP_NOMOVE keeps the position.
    SetWindowPos(window_->hwnd(), nullptr, 0, 0, 385, height, SWP_NOMOVE | SWP_NOZORDER);
  }

  std::string ini_;
  Record record_;
  bool noService_ = false;
  HANDLE holdLookups_ = nullptr;        // set: lookups wait for it
  std::atomic<int> lookupsStarted_{0};  // of held lookups
  std::atomic<int> lookupsEnded_{0};
  std::unique_ptr<TraceWindow> window_;
};

// Hop 1's 3 ms reply is shown as "<10ms", the absent TTL 2 times out, and TTL 3 answers with
// success from the destination, which ends the trace at three hops.
const std::map<int, EchoReply> kThreeHops = {
    {1, Answer(Router(1), ip_status::kTtlExpiredTransit, 3)},
    {3, Answer(kDestination, ip_status::kSuccess, 20)},
};  // TTL 2 is silent
// Each field is padded to a fixed column, and a timed-out hop reads "*" with 超时 in place of a
// time.
const std::vector<std::string> kThreeLines = {
    "Hop:  1   IP:10.0.0.1          Time:<10ms",
    "Hop:  2   IP:*                 Time:超时",
    "Hop:  3   IP:192.168.0.2       Time:20ms",
};

std::string Clipboard(UINT format) {
  std::string text = "<none>";
  if (!OpenClipboard(nullptr)) return "<busy>";
  if (HANDLE data = GetClipboardData(format)) {
    if (format == CF_UNICODETEXT) {
      text = Gbk(static_cast<const wchar_t*>(GlobalLock(data)));
    } else {
      text = static_cast<const char*>(GlobalLock(data));
    }
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

TEST_F(TraceWindowTest, FinishedTraceFillsTheListEnablesCopyAndCopiesTheLinesExactly) {
  TraceWindow& window = Make(kThreeHops);
  window.Open(nullptr, "dest.test");
  // Open starts the trace at once, and its single notice marks the end.
  ASSERT_TRUE(PumpUntil([&] { return Notices() == 1; }));
  EXPECT_EQ(record_.Copy(record_.notices), std::vector<std::string>{"追踪完成！"});
  EXPECT_EQ(Lines(), kThreeLines);
  EXPECT_EQ(Text(kIdTraceEditHost), "dest.test");
  EXPECT_EQ(Text(kIdTraceEditIp), kDestinationText);
  EXPECT_TRUE(Enabled(kIdTraceBtnStart));
  EXPECT_TRUE(Enabled(kIdTraceEditSize));
  EXPECT_TRUE(Enabled(kIdTraceBtnCopy));
  EXPECT_EQ(Text(kIdTraceEditSize), "32");
  // Opening writes the shown size back, so the setting exists after the first trace even though
  // none was stored.
  EXPECT_EQ(StoredSize(), "32");
  EXPECT_TRUE(record_.Copy(record_.messages).empty());

  Click(kIdTraceBtnCopy);
  EXPECT_EQ(record_.Copy(record_.notices).back(), "追踪信息已复制！");
  const std::string joined =
      "Hop:  1   IP:10.0.0.1          Time:<10ms\r\nHop:  2   IP:*                 "
      "Time:超时\r\nHop:  3   IP:192.168.0.2       Time:20ms";
  // Both formats carry the same CRLF-joined text, with no CRLF after the last line.
  EXPECT_EQ(Clipboard(CF_TEXT), joined);
  EXPECT_EQ(Clipboard(CF_UNICODETEXT), joined);
}

TEST_F(TraceWindowTest, StoredDataSizeIsClampedAtOpeningAndUsedByTheTrace) {
  const struct {
    const char* stored;
    const char* shown;
    size_t sent;
  } cases[] = {{"500", "128", 128}, {"10", "32", 32},    {"abc", "32", 32},
               {"64", "64", 64},    {"128", "128", 128}, {"32", "32", 32}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    record_.notices.clear();
    record_.dataSizes.clear();
    StoreSize(c.stored);
    TraceWindow& window = Make({{1, Answer(kDestination, ip_status::kSuccess, 1)}});
    window.Open(nullptr, "dest.test");
    ASSERT_TRUE(PumpUntil([&] { return Notices() == 1; }));
    EXPECT_EQ(Text(kIdTraceEditSize), c.shown);
    EXPECT_EQ(StoredSize(), c.shown);
    EXPECT_EQ(record_.Copy(record_.dataSizes), std::vector<size_t>{c.sent});
    // Destroys the window so the next case opens a fresh one that reads the stored size again.
    window_.reset();
  }
}

TEST_F(TraceWindowTest, TypedSizeIsStoredAsTypedAndClampedAtTheNextTrace) {
  TraceWindow& window = Make({{1, Answer(kDestination, ip_status::kSuccess, 1)}});
  window.Open(nullptr, "dest.test");
  ASSERT_TRUE(PumpUntil([&] { return Notices() == 1; }));
  // Typing stores the raw text at once, unclamped; clamping waits for the next trace.
  SetControlText(Item(kIdTraceEditSize), "500");
  EXPECT_EQ(StoredSize(), "500");
  Click(kIdTraceBtnStart);
  ASSERT_TRUE(PumpUntil([&] { return Notices() == 2; }));
  EXPECT_EQ(Text(kIdTraceEditSize), "128");
  EXPECT_EQ(StoredSize(), "128");
  // The first trace used the default 32, and the second the clamped 128.
  EXPECT_EQ(record_.Copy(record_.dataSizes), (std::vector<size_t>{32, 128}));
}

TEST_F(TraceWindowTest, ArrowsStopAt32And128AndStoreWhatTheyShow) {
  TraceWindow& window = Make({{1, Answer(kDestination, ip_status::kSuccess, 1)}});
  window.Open(nullptr, "dest.test");
  ASSERT_TRUE(PumpUntil([&] { return Notices() == 1; }));
  HWND arrows = Item(kIdTraceSizeArrows);
  int low = 0, high = 0;
  // UDM_GETRANGE32 fills low and high through the pointers passed in wParam and lParam.
  SendMessageW(arrows, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
               reinterpret_cast<LPARAM>(&high));
  EXPECT_EQ(low, 32);
  EXPECT_EQ(high, 128);
  // Steps as the arrow keys make them in the box; each shown value is stored.
  HWND box = Item(kIdTraceEditSize);
  auto step = [&](WPARAM key) {
    SendMessageW(box, WM_KEYDOWN, key, 0);
    SendMessageW(box, WM_KEYUP, key, 0);
  };
  SetControlText(box, "127");
  step(VK_UP);
  EXPECT_EQ(Text(kIdTraceEditSize), "128");
  // A second step at the bound stays at 128, because the arrows never go past the range.
  step(VK_UP);
  EXPECT_EQ(Text(kIdTraceEditSize), "128");
  EXPECT_EQ(StoredSize(), "128");
  SetControlText(box, "33");
  step(VK_DOWN);
  EXPECT_EQ(Text(kIdTraceEditSize), "32");
  step(VK_DOWN);
  EXPECT_EQ(Text(kIdTraceEditSize), "32");
  EXPECT_EQ(StoredSize(), "32");
}

TEST_F(TraceWindowTest, UnresolvableHostShowsOneMessageProbesNothingAndReturnsToIdle) {
  TraceWindow& window = Make(kThreeHops);
  window.Open(nullptr, "nosuch.test");
  // The start button being enabled again marks the end of the failed trace.
  ASSERT_TRUE(PumpUntil([&] { return Enabled(kIdTraceBtnStart); }));
  PumpUntil([] { return true; });
  // An unresolvable host gives one engine message and one lookup, and sends no probe.
  EXPECT_EQ(record_.Copy(record_.messages), std::vector<std::string>{"Kein Host gefunden."});
  EXPECT_EQ(record_.Copy(record_.lookups), std::vector<std::string>{"nosuch.test"});
  EXPECT_EQ(Sent(), 0u);
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(Text(kIdTraceEditIp), "");
  EXPECT_TRUE(Enabled(kIdTraceEditSize));
  EXPECT_FALSE(Enabled(kIdTraceBtnCopy));
  EXPECT_EQ(Notices(), 0u);
}

TEST_F(TraceWindowTest, CopyOfAnEmptyListAsksToWaitAndLeavesTheClipboard) {
  TraceWindow& window = Make(kThreeHops);
  window.Open(nullptr, "dest.test");
  ASSERT_TRUE(PumpUntil([&] { return Notices() == 1; }));
  // A later trace whose host does not resolve leaves the list empty and the copy enabled.
  SetControlText(Item(kIdTraceEditHost), "nosuch.test");
  // The list is checked right after the click without pumping, so starting the trace has already
  // emptied it, while the copy button keeps the state the first trace left.
  Click(kIdTraceBtnStart);
  ASSERT_TRUE(Lines().empty());
  ASSERT_TRUE(Enabled(kIdTraceBtnCopy));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  Click(kIdTraceBtnCopy);
  // The first trace's completion notice stays first, and copying the empty list adds only the
  // request to wait.
  EXPECT_EQ(record_.Copy(record_.notices),
            (std::vector<std::string>{"追踪完成！", "请等待追踪完成！"}));
  EXPECT_EQ(Clipboard(CF_TEXT), "<none>");
}

TEST_F(TraceWindowTest, EngineErrorIsANoticeAndKeepsTheCopyButtonAsItWas) {
  // Every probe returns NoService, which the window reports as a notice; the copy button stays
  // disabled because no list was filled.
  noService_ = true;
  TraceWindow& window = Make(kThreeHops);
  window.Open(nullptr, "dest.test");
  ASSERT_TRUE(PumpUntil([&] { return Notices() == 1; }));
  EXPECT_EQ(record_.Copy(record_.notices), std::vector<std::string>{"不能打开Icmp文件句柄"});
  EXPECT_TRUE(Enabled(kIdTraceBtnStart));
  EXPECT_TRUE(Enabled(kIdTraceEditSize));
  EXPECT_FALSE(Enabled(kIdTraceBtnCopy));
}

TEST_F(TraceWindowTest, ClosingMidTraceEndsTheProbeAtOnceWithNoLineOrNotice) {
  // Hop 1 answers and hop 2 blocks, so the worker waits inside the second probe with one line
  // listed.
  TraceWindow& window = Make(kThreeHops, 2);  // TTL 2 holds until the stop
  window.Open(nullptr, "dest.test");
  // Two requests sent and one line listed place the worker inside hop 2's held probe.
  ASSERT_TRUE(PumpUntil([&] { return Sent() == 2 && Lines().size() == 1; }));
  EXPECT_FALSE(Enabled(kIdTraceBtnStart));
  EXPECT_FALSE(Enabled(kIdTraceEditSize));
  window.Close();  // returns once the worker has ended
  EXPECT_EQ(window.hwnd(), nullptr);
  EXPECT_EQ(record_.Copy(record_.notices).size(), 0u);
  // Close signalled the cancel event, so the held probe returned Cancelled once and no third hop
  // was sent.
  EXPECT_EQ(record_.cancelled, 1);
  EXPECT_EQ(Sent(), 2u);
  PumpUntil([] { return true; });  // anything still queued for the window would run here
  EXPECT_EQ(Notices(), 0u);
  // No window of the trace class is left after Close.
  EXPECT_EQ(FindWindowW(kTraceWindowClass, nullptr), nullptr);
}

TEST_F(TraceWindowTest, OpeningDuringATraceOnlyShowsTheWindow) {
  // holdFrom 1 holds the very first probe, so the trace stays running for the rest of the test.
  TraceWindow& window = Make(kThreeHops, 1);
  window.Open(nullptr, "dest.test");
  ASSERT_TRUE(PumpUntil([&] { return Sent() == 1; }));
  HWND first = window.hwnd();
  ShowWindow(first, SW_MINIMIZE);
  // A second Open with another host during a trace restores the window, and keeps the current
  // host, address and trace.
  window.Open(nullptr, "192.168.0.2");
  PumpUntil([] { return true; });
  EXPECT_EQ(window.hwnd(), first);
  EXPECT_FALSE(IsIconic(first));
  EXPECT_EQ(Text(kIdTraceEditHost), "dest.test");
  EXPECT_EQ(Text(kIdTraceEditIp), kDestinationText);
  EXPECT_FALSE(Enabled(kIdTraceBtnStart));
  EXPECT_EQ(Sent(), 1u);
  EXPECT_EQ(record_.Copy(record_.lookups).size(),
            2u);  // this trace's only: the window's, the engine's
  // Close releases the held probe, and a stopped trace adds no notice.
  window.Close();
  EXPECT_EQ(Notices(), 0u);
}

// A name service that takes its time: the window keeps dispatching messages meanwhile (here
// a timer's), and a close during the lookup shows no message and sends nothing.
TraceWindow* gClosedDuringLookUp = nullptr;
// SetTimer takes a plain function pointer, so the lambda cannot capture anything; it reaches the
// window, the counter and its flag through these globals.
std::atomic<int>* gLookupsStarted = nullptr;
bool gTimerRanDuringLookUp = false;

TEST_F(TraceWindowTest, ASlowLookUpKeepsTheWindowServedAndACloseDuringItShowsNothing) {
  // A manual-reset event, created unsignalled: every lookup blocks on it until SetEvent, for at
  // most 5 s in the resolver.
  holdLookups_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  TraceWindow& window = Make(kThreeHops);
  gTimerRanDuringLookUp = false;
  gClosedDuringLookUp = &window;
  gLookupsStarted = &lookupsStarted_;
  // A thread timer with no window runs its callback only while this thread dispatches messages,
  // which Open has to do during its lookup.
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) {
    // A loaded machine may fire it while the window is still being made: wait for the lookup.
    if (gLookupsStarted->load() == 0) return;
    KillTimer(nullptr, id);
    gTimerRanDuringLookUp = true;
    gClosedDuringLookUp->Close();
  });
  ASSERT_NE(timer, 0u);
  window.Open(nullptr, "nosuch.test");
  // Open is not pumped by the test, so the timer having run shows that Open dispatched messages
  // while the lookup was waiting.
  EXPECT_TRUE(gTimerRanDuringLookUp);
  EXPECT_EQ(window.hwnd(), nullptr);
  EXPECT_TRUE(record_.Copy(record_.messages).empty());
  EXPECT_EQ(Sent(), 0u);
  EXPECT_EQ(Notices(), 0u);
  // The left-behind lookup ends on its own; its answer goes nowhere.
  SetEvent(holdLookups_);
  // Waiting for the lookup's end keeps the event alive until nothing waits on it, before
  // CloseHandle.
  EXPECT_TRUE(PumpUntil([&] { return lookupsEnded_.load() == 1; }));
  CloseHandle(holdLookups_);
  holdLookups_ = nullptr;
}

TEST_F(TraceWindowTest, ListHeightFollowsTheWindowHeightDownTo50) {
  TraceWindow& window = Make({{1, Answer(kDestination, ip_status::kSuccess, 1)}});
  window.Open(nullptr, "dest.test");
  ASSERT_TRUE(PumpUntil([&] { return Notices() == 1; }));
  EXPECT_EQ(ListHeight(), 336);  // as laid out
  const struct {
    int window, list;
  } cases[] = {{150, 50}, {439, 329}, {100, 50}, {160, 50}, {161, 51}, {600, 490}};
  for (const auto& c : cases) {
    ResizeTo(c.window);
    EXPECT_EQ(ListHeight(), c.list) << c.window;
  }
  RECT r;
  GetWindowRect(Item(kIdTraceList), &r);
  // Resizing changes only the list's height; its width stays at 360.
  EXPECT_EQ(r.right - r.left, 360);
}

TEST(TraceTextTest, JoinPutsCrLfBetweenLinesOnly) {
  // An empty input gives an empty string, and an empty middle line still gets both of its
  // separators.
  EXPECT_EQ(JoinTraceLines({}), "");
  EXPECT_EQ(JoinTraceLines({"a"}), "a");
  EXPECT_EQ(JoinTraceLines({"a", "", "c"}), "a\r\n\r\nc");
}

}  // namespace
}  // namespace qv::app
