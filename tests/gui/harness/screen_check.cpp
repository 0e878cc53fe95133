#include "screen_check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
constexpr int kSunkenEdge = 2;   // WS_EX_CLIENTEDGE: two lines on each side
constexpr int kCutReach = 2;     // columns next to a cutting edge where ink means a cut glyph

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

bool Within(HWND window, HWND ancestor) { return window == ancestor || IsChild(ancestor, window); }

// Whether the control's own point shows one of the controls that lie over others on purpose.
bool UnderCover(HWND window, HWND control, const std::vector<HWND>& covers) {
  HWND shown = DeepestAt(window, OwnPoint(control));
  if (Within(shown, control)) return false;
  for (HWND cover : covers) {
    if (Within(shown, cover)) return true;
  }
  return false;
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
  if (Within(shown, control) || UnderCover(window, control, covers)) return {};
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

// The most frequent colour of the area (its background).
COLORREF BackgroundOf(const ScreenShot& shot, RECT area) {
  IntersectRect(&area, &area, &shot.rect);
  std::map<COLORREF, int> counts;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) ++counts[shot.At(x, y)];
  COLORREF background = 0;
  int most = -1;
  for (const auto& [colour, count] : counts) {
    if (count > most) background = colour, most = count;
  }
  return background;
}

std::string ColourName(COLORREF colour) {
  char name[16];
  std::snprintf(name, sizeof name, "#%02X%02X%02X", GetRValue(colour), GetGValue(colour),
                GetBValue(colour));
  return name;
}

// Pixels of the area that differ from its background.
int PixelsApartFromBackground(const ScreenShot& shot, RECT area) {
  IntersectRect(&area, &area, &shot.rect);
  const COLORREF background = BackgroundOf(shot, area);
  int apart = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) apart += shot.At(x, y) != background;
  return apart;
}

// The smallest rectangle of the area holding its pixels apart from `background`; empty when
// there are none.
RECT InkApartFrom(const ScreenShot& shot, RECT area, COLORREF background) {
  RECT ink{area.right, area.bottom, area.left, area.top};
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      if (shot.At(x, y) == background) continue;
      ink = {std::min<LONG>(ink.left, x), std::min<LONG>(ink.top, y),
             std::max<LONG>(ink.right, x + 1), std::max<LONG>(ink.bottom, y + 1)};
    }
  return IsRectEmpty(&ink) ? RECT{} : ink;
}

// One side of a rectangle as a walk: where it starts, the step along it and the step inwards.
struct Side {
  const char* name;
  POINT start;
  POINT along;
  POINT inwards;
  int length;
};

std::vector<Side> SidesOf(RECT r) {
  const int width = r.right - r.left, height = r.bottom - r.top;
  return {{"top", {r.left, r.top}, {1, 0}, {0, 1}, width},
          {"bottom", {r.left, r.bottom - 1}, {1, 0}, {0, -1}, width},
          {"left", {r.left, r.top}, {0, 1}, {1, 0}, height},
          {"right", {r.right - 1, r.top}, {0, 1}, {-1, 0}, height}};
}

bool HasSunkenEdge(HWND control) {
  return ClassOf(control) == "Edit" && (GetWindowLongW(control, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
}

// The sides of an edit box whose edge shows only the window's face colour at some place where
// the box is the window on top (the corners, shared by two sides, are left out).
std::string EdgeFault(const ScreenShot& shot, HWND window, HWND control) {
  RECT frame{};
  GetWindowRect(control, &frame);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  std::string missing;
  for (const Side& side : SidesOf(frame)) {
    int erased = 0;
    for (int i = kSunkenEdge; i < side.length - kSunkenEdge; ++i) {
      const POINT outer{side.start.x + side.along.x * i, side.start.y + side.along.y * i};
      if (!PtInRect(&shot.rect, outer) || !Within(DeepestAt(window, outer), control)) continue;
      bool drawn = false;
      for (int depth = 0; depth < kSunkenEdge; ++depth) {
        drawn = drawn ||
                shot.At(outer.x + side.inwards.x * depth, outer.y + side.inwards.y * depth) != face;
      }
      erased += !drawn;
    }
    if (erased > 0)
      missing += std::string(missing.empty() ? "" : ", ") + side.name + " (" +
                 std::to_string(erased) + " px)";
  }
  return missing.empty() ? std::string() : Describe(control) + ": its edge is missing: " + missing;
}

// A label that reaches past its window's client area, with ink on the edge that cuts it.
std::string CutTextFault(const ScreenShot& shot, HWND window, HWND control) {
  if (ClassOf(control) != "Static" || !HoldsText(control)) return {};
  RECT client{}, label{};
  GetClientRect(window, &client);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  GetWindowRect(control, &label);
  RECT shown{};
  if (!IntersectRect(&shown, &label, &client)) return {};
  const COLORREF background = BackgroundOf(shot, shown);
  auto inkOnColumn = [&](int x) {
    for (int y = shown.top; y < shown.bottom; ++y)
      if (shot.At(x, y) != background) return true;
    return false;
  };
  auto inkOnRow = [&](int y) {
    for (int x = shown.left; x < shown.right; ++x)
      if (shot.At(x, y) != background) return true;
    return false;
  };
  // A glyph keeps a pixel or two of its cell blank: ink that near the edge began beyond it.
  auto inkOnColumns = [&](int from, int step) {
    for (int i = 0; i < kCutReach; ++i)
      if (inkOnColumn(from + step * i)) return true;
    return false;
  };
  auto inkOnRows = [&](int from, int step) {
    for (int i = 0; i < kCutReach; ++i)
      if (inkOnRow(from + step * i)) return true;
    return false;
  };
  std::string cut;
  if (label.left < client.left && inkOnColumns(shown.left, 1)) cut += " left";
  if (label.right > client.right && inkOnColumns(shown.right - 1, -1)) cut += " right";
  if (label.top < client.top && inkOnRows(shown.top, 1)) cut += " top";
  if (label.bottom > client.bottom && inkOnRows(shown.bottom - 1, -1)) cut += " bottom";
  return cut.empty() ? std::string()
                     : Describe(control) + ": its text is cut by the window's" + cut + " edge";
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
  for (DWORD pixel : bgrx)
    shot.pixels.push_back(RGB(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF));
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
  if (!IsWindowVisible(window) || !GetWindowRect(window, &frame))
    return {"the window is not shown"};
  const ScreenShot shot = CaptureScreen(frame);
  if (shot.empty()) return {"the screen could not be read"};
  std::vector<std::string> faults;
  for (HWND control : VisibleControls(window)) {
    std::string fault = CoverFault(window, control, covers);
    // The text of a control under a cover is not what shows there.
    if (fault.empty() && HoldsText(control) && !UnderCover(window, control, covers)) {
      const RECT area = TextArea(control);
      const int apart = PixelsApartFromBackground(shot, area);
      // The colour tells whose painting shows: the control's own background, or its parent's.
      if (apart < kLeastTextPixels)
        fault = Describe(control) + ": holds text, but shows one colour, " +
                ColourName(BackgroundOf(shot, area)) + " (" + std::to_string(apart) +
                " pixels apart)";
    }
    if (!fault.empty()) faults.push_back(fault);
    HWND parent = GetParent(control);
    if (HasSunkenEdge(control) && parent == window) {
      if (std::string edge = EdgeFault(shot, window, control); !edge.empty())
        faults.push_back(edge);
    }
    if (std::string cut = CutTextFault(shot, parent, control); !cut.empty()) faults.push_back(cut);
  }
  return faults;
}

int StartAfterWidestGap(const ScreenShot& shot, RECT row) {
  IntersectRect(&row, &row, &shot.rect);
  const COLORREF background = BackgroundOf(shot, row);
  int widest = 0, start = -1, gap = 0;
  bool inkSeen = false;
  for (int x = row.left; x < row.right; ++x) {
    bool ink = false;
    for (int y = row.top; y < row.bottom && !ink; ++y) ink = shot.At(x, y) != background;
    if (!ink) {
      ++gap;
      continue;
    }
    if (inkSeen && gap > widest) widest = gap, start = x;
    inkSeen = true;
    gap = 0;
  }
  return start;
}

RECT InkBounds(const ScreenShot& shot, RECT area) {
  IntersectRect(&area, &area, &shot.rect);
  return InkApartFrom(shot, area, BackgroundOf(shot, area));
}

RECT FirstGlyphInk(const ScreenShot& shot, RECT area) {
  IntersectRect(&area, &area, &shot.rect);
  const COLORREF background = BackgroundOf(shot, area);
  auto inkOnColumn = [&](int x) {
    for (int y = area.top; y < area.bottom; ++y)
      if (shot.At(x, y) != background) return true;
    return false;
  };
  RECT glyph = area;
  while (glyph.left < area.right && !inkOnColumn(glyph.left)) ++glyph.left;
  glyph.right = glyph.left;
  while (glyph.right < area.right && inkOnColumn(glyph.right)) ++glyph.right;
  // The glyph's own columns are mostly ink: their background is the whole area's.
  return InkApartFrom(shot, glyph, background);
}

bool CaptionShowsProgramIcon(HWND window) {
  RECT frame{}, client{};
  GetWindowRect(window, &frame);
  GetClientRect(window, &client);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  // The caption's left end, where the system menu's icon is drawn.
  const ScreenShot shot = CaptureScreen({frame.left, frame.top, frame.left + 40, client.top});
  int grey = 0, cyan = 0;
  for (COLORREF c : shot.pixels) {
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    grey += std::abs(r - 96) < 12 && std::abs(g - 96) < 12 && std::abs(b - 96) < 12;
    cyan += r < 90 && g > 180 && b > 180;
  }
  return grey >= 20 && cyan >= 3;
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
    return ::testing::AssertionSuccess()
           << state << (saved ? " saved as " : " not saved: ") << path;
  }
  auto result = ::testing::AssertionFailure()
                << state << " on the screen (" << (saved ? "saved as " : "not saved: ") << path
                << "):";
  for (const std::string& fault : faults) result << "\n  " << fault;
  return result;
}

}  // namespace qv::gui
