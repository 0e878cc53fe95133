#include "screen_check.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "poll.h"
#include "window_ops.h"

namespace qv::gui {
namespace {

// A control whose text shows leaves at least this many pixels apart from its background.
constexpr int kLeastTextPixels = 4;
// Where a group box's caption is drawn, from its top left corner: its frame is all else that
// shows of it, and its centre belongs to the controls inside it.
constexpr POINT kCaptionPoint{12, 7};
constexpr int kCaptionBandHeight = 16;
constexpr int kButtonFrame = 3;  // a push button's 3-D frame inside its client area

std::string ClassOf(HWND window) {
  char name[64] = "";
  GetClassNameA(window, name, sizeof name);
  return name;
}

bool IsGroupBox(HWND control) {
  return ClassOf(control) == "Button" &&
         (GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

std::string Describe(HWND control) {
  std::string text = TextOf(control);
  if (text.size() > 40) text = text.substr(0, 40) + "...";
  return ClassOf(control) + " " + std::to_string(GetDlgCtrlID(control)) + " \"" + text + "\"";
}

std::vector<HWND> VisibleControls(HWND window) {
  std::vector<HWND> controls;
  EnumChildWindows(
      window,
      [](HWND child, LPARAM out) {
        RECT rect{};
        GetWindowRect(child, &rect);
        if (IsWindowVisible(child) && rect.right > rect.left && rect.bottom > rect.top)
          reinterpret_cast<std::vector<HWND>*>(out)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&controls));
  return controls;
}

// The deepest visible window of `top` at a screen point: at each level the child that comes
// first in the Z order, the one drawn there.
HWND DeepestAt(HWND top, POINT screen) {
  HWND current = top;
  for (;;) {
    POINT client = screen;
    ScreenToClient(current, &client);
    HWND child = ChildWindowFromPointEx(current, client, CWP_SKIPINVISIBLE);
    if (!child || child == current) return current;
    current = child;
  }
}

POINT OwnPoint(HWND control) {
  RECT rect{};
  GetWindowRect(control, &rect);
  if (IsGroupBox(control)) return {rect.left + kCaptionPoint.x, rect.top + kCaptionPoint.y};
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

bool Within(HWND window, HWND ancestor) {
  return window == ancestor || IsChild(ancestor, window);
}

// The fault of a control whose own point shows something else, or "".
std::string CoverFault(HWND window, HWND control, const std::vector<HWND>& covers) {
  const POINT point = OwnPoint(control);
  HWND topmost = WindowFromPoint(point);
  if (!topmost || GetAncestor(topmost, GA_ROOT) != window) {
    return Describe(control) + ": another window lies over it: " +
           (topmost ? ClassOf(GetAncestor(topmost, GA_ROOT)) : std::string("none"));
  }
  HWND shown = DeepestAt(window, point);
  if (Within(shown, control)) return {};
  for (HWND cover : covers) {
    if (Within(shown, cover)) return {};
  }
  return Describe(control) + ": its point " + std::to_string(point.x) + "," +
         std::to_string(point.y) + " shows " + Describe(shown);
}

bool HoldsText(HWND control) {
  if (ClassOf(control) == "ListBox") return Ask(control, LB_GETCOUNT) > 0;
  return Ask(control, WM_GETTEXTLENGTH) > 0;
}

// The screen rectangle where a control's text is drawn.
RECT TextArea(HWND control) {
  RECT client{};
  GetClientRect(control, &client);
  MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&client), 2);
  if (IsGroupBox(control)) {
    client.bottom = std::min(client.bottom, client.top + kCaptionBandHeight);
  } else if (ClassOf(control) == "Button") {
    InflateRect(&client, -kButtonFrame, -kButtonFrame);
  }
  return client;
}

// Pixels of the area that differ from its most frequent colour (its background).
int PixelsApartFromBackground(const ScreenShot& shot, RECT area) {
  IntersectRect(&area, &area, &shot.rect);
  std::map<COLORREF, int> counts;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) ++counts[shot.At(x, y)];
  int total = 0, most = 0;
  for (const auto& [colour, count] : counts) {
    total += count;
    most = std::max(most, count);
  }
  return total - most;
}

std::string TestName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return info ? std::string(info->test_suite_name()) + "." + info->name() : "outside-a-test";
}

}  // namespace

ScreenShot CaptureScreen(RECT rect) {
  ScreenShot shot;
  shot.rect = rect;
  const int width = shot.width(), height = shot.height();
  if (width <= 0 || height <= 0) return shot;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  const bool copied = BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  SelectObject(memory, old);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<DWORD> bgrx(size_t(width) * height);
  const bool read =
      copied && GetDIBits(memory, bitmap, 0, height, bgrx.data(), &info, DIB_RGB_COLORS) == height;
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (!read) return shot;
  shot.pixels.reserve(bgrx.size());
  for (DWORD pixel : bgrx) shot.pixels.push_back(RGB(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF));
  return shot;
}

bool SaveScreenShot(const ScreenShot& shot, const std::string& path) {
  if (shot.empty()) return false;
  const int width = shot.width(), height = shot.height();
  const int rowLength = (width * 3 + 3) / 4 * 4;
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER header{};
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = file.bfOffBits + DWORD(rowLength) * height;
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;  // bottom row first
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  std::string row(rowLength, '\0');
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const COLORREF pixel = shot.pixels[size_t(y) * width + x];
      row[x * 3] = char(GetBValue(pixel));
      row[x * 3 + 1] = char(GetGValue(pixel));
      row[x * 3 + 2] = char(GetRValue(pixel));
    }
    out.write(row.data(), row.size());
  }
  return bool(out);
}

std::string ScreenShotPath(const std::string& state) {
  std::string dir = QV_SCREEN_DIR;
  if (!dir.empty() && dir[0] == '/') dir = "Z:" + dir;  // Unix paths are drive Z: in Wine
  return dir + "/" + TestName() + "-" + state + ".bmp";
}

std::vector<std::string> ScreenFaults(HWND window, const std::vector<HWND>& covers) {
  RECT frame{};
  if (!IsWindowVisible(window) || !GetWindowRect(window, &frame)) return {"the window is not shown"};
  const ScreenShot shot = CaptureScreen(frame);
  if (shot.empty()) return {"the screen could not be read"};
  std::vector<std::string> faults;
  for (HWND control : VisibleControls(window)) {
    std::string fault = CoverFault(window, control, covers);
    if (fault.empty() && HoldsText(control)) {
      const int apart = PixelsApartFromBackground(shot, TextArea(control));
      if (apart < kLeastTextPixels)
        fault = Describe(control) + ": holds text, but shows one colour (" +
                std::to_string(apart) + " pixels apart)";
    }
    if (!fault.empty()) faults.push_back(fault);
  }
  return faults;
}

::testing::AssertionResult ShowsOnScreen(HWND window, const std::string& state,
                                         const std::vector<HWND>& covers) {
  std::vector<std::string> faults;
  WaitFor([&] { return (faults = ScreenFaults(window, covers)).empty(); });
  RECT frame{};
  GetWindowRect(window, &frame);
  const std::string path = ScreenShotPath(state);
  const bool saved = SaveScreenShot(CaptureScreen(frame), path);
  if (faults.empty()) {
    return ::testing::AssertionSuccess() << state << (saved ? " saved as " : " not saved: ") << path;
  }
  auto result = ::testing::AssertionFailure()
                << state << " on the screen (" << (saved ? "saved as " : "not saved: ") << path
                << "):";
  for (const std::string& fault : faults) result << "\n  " << fault;
  return result;
}

}  // namespace qv::gui
