/*
 * Drives a LogBox inside a real parent window. Append puts text only into the box's store, Flush
 * moves the stored lines into the list box, and Clear empties both. Selected lines can be read
 * back or put on the clipboard. The fixture's parent procedure offers each message to
 * HandleParentMessage first, so the box gets what the main window would pass it. Window text read
 * back is converted with Gbk so it can be compared against narrow literals.
 */
#include "app/win/log_box.h"

#include <gtest/gtest.h>

#include <string>

#include "app/win/win_text.h"

namespace qv::app {
namespace {

// A plain parent window that passes its messages to the box, as the main window does.
class LogBoxTest : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QvLogBoxTestParent";
    RegisterClassExW(&wc);
    parent_ = CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400,
                              nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(parent_, nullptr);
    // The box's address goes into the parent's user data before Create, so ParentProc can forward
    // the messages sent while the box is being made.
    SetWindowLongPtrW(parent_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&box_));
    font_ = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    // The box's height bounds how many lines fit before its scroll bar turns on, which the
    // overflow test relies on.
    ASSERT_TRUE(box_.Create(parent_, 77, RECT{0, 0, 495, 350}, font_));
  }
  void TearDown() override {
    if (parent_) DestroyWindow(parent_);
  }

  static LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* box = reinterpret_cast<LogBox*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    LRESULT result = 0;
    // Messages the box claims return its result; every other message goes to the default
    // procedure.
    if (box && box->HandleParentMessage(message, wParam, lParam, result)) return result;
    return DefWindowProcW(window, message, wParam, lParam);
  }

  std::string WindowText() {
    LRESULT length = SendMessageW(box_.hwnd(), WM_GETTEXTLENGTH, 0, 0);
    // One extra wchar leaves room for the terminator WM_GETTEXT writes, and resizing to the
    // returned count drops it again.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    LRESULT got =
        SendMessageW(box_.hwnd(), WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(got));
    return Gbk(text);
  }
  LRESULT Count() { return SendMessageW(box_.hwnd(), LB_GETCOUNT, 0, 0); }

  HWND parent_ = nullptr;
  HFONT font_ = nullptr;
  LogBox box_;
};

TEST_F(LogBoxTest, CountFollowsTheStoreOnFlushAndTextIsTheWholeLog) {
  box_.Append("开始进行测试...");
  // The leading CRLF starts a new line, so three appends give three list entries, and the window
  // text joins them exactly as they were appended.
  box_.Append("\r\n2024-01-02 03:04:05    响应时间：23ms");
  EXPECT_EQ(Count(), 0);  // appends touch only the store
  box_.Flush();
  EXPECT_EQ(Count(), 2);
  box_.Append("\r\n停止网络测试。");
  box_.Flush();
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(WindowText(),
            "开始进行测试...\r\n2024-01-02 03:04:05    响应时间：23ms\r\n停止网络测试。");
  box_.Clear();
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(WindowText(), "");
}

// Like the edit box it stands in for: the vertical scroll bar shows from the start, disabled
// while the lines fit, enabled once they overflow.
TEST_F(LogBoxTest, ShowsItsScrollBarDisabledUntilTheLinesOverflow) {
  auto state = [&] {
    SCROLLBARINFO info{};
    info.cbSize = sizeof info;
    EXPECT_TRUE(GetScrollBarInfo(box_.hwnd(), OBJID_VSCROLL, &info));
    return info.rgstate[0];
  };
  ShowWindow(parent_, SW_SHOWNA);
  EXPECT_EQ(state() & STATE_SYSTEM_INVISIBLE, 0u);
  EXPECT_NE(state() & STATE_SYSTEM_UNAVAILABLE, 0u);
  box_.Append("start");
  box_.Flush();
  EXPECT_EQ(state() & STATE_SYSTEM_INVISIBLE, 0u);
  EXPECT_NE(state() & STATE_SYSTEM_UNAVAILABLE, 0u);
  for (int i = 0; i < 100; ++i) box_.Append("\r\nline " + std::to_string(i));
  box_.Flush();
  // A hundred more lines overflow the 350-pixel box, so the bar is now neither hidden nor
  // disabled.
  EXPECT_EQ(state() & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE), 0u);
}

TEST_F(LogBoxTest, FollowsTheEndOfALongLog) {
  box_.Append("start");
  for (int i = 0; i < 5000; ++i) box_.Append("\r\nline " + std::to_string(i));
  box_.Flush();
  ASSERT_EQ(Count(), 5001);
  LRESULT top = SendMessageW(box_.hwnd(), LB_GETTOPINDEX, 0, 0);
  // After Flush the view has followed the end, so the top index lies close to the last of the 5001
  // lines.
  EXPECT_GT(top, 4900);  // the last line is in view
}

TEST_F(LogBoxTest, SelectedLinesAreCopiedJoinedByCrLf) {
  box_.Append("a\r\nb\r\n响应");
  box_.Flush();
  // Items 0 and 2 are selected and item 1 is not, so the copied text skips "b".
  SendMessageW(box_.hwnd(), LB_SETSEL, TRUE, 0);
  SendMessageW(box_.hwnd(), LB_SETSEL, TRUE, 2);
  EXPECT_EQ(box_.SelectedText(), "a\r\n响应");
  box_.CopySelection();
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(data, nullptr);
  // The clipboard holds UTF-16 text, and it is copied into a string before the handle is unlocked.
  std::wstring copied = static_cast<const wchar_t*>(GlobalLock(data));
  GlobalUnlock(data);
  CloseClipboard();
  EXPECT_EQ(Gbk(copied), "a\r\n响应");
}

}  // namespace
}  // namespace qv::app
