#include "app/win/clipboard.h"

#include <cstring>
#include <string>

#include "app/win/win_text.h"

namespace qv::app {
namespace {

constexpr int kOpenTries = 20;  // another program may hold the clipboard for a moment
constexpr DWORD kOpenRetryMs = 10;

// Movable global memory holding a copy of `bytes`; freed unless handed to the clipboard.
class ClipboardData {
 public:
  ClipboardData(const void* bytes, size_t size) : memory_(GlobalAlloc(GMEM_MOVEABLE, size)) {
    if (!memory_) return;
    if (void* target = GlobalLock(memory_)) {
      std::memcpy(target, bytes, size);
      GlobalUnlock(memory_);
    } else {
      GlobalFree(memory_);
      memory_ = nullptr;
    }
  }
  ~ClipboardData() {
    if (memory_) GlobalFree(memory_);
  }
  ClipboardData(const ClipboardData&) = delete;
  ClipboardData& operator=(const ClipboardData&) = delete;

  bool ready() const { return memory_ != nullptr; }
  // The clipboard owns the memory once SetClipboardData has taken it.
  bool HandTo(UINT format) {
    if (!SetClipboardData(format, memory_)) return false;
    memory_ = nullptr;
    return true;
  }

 private:
  HGLOBAL memory_;
};

bool OpenClipboardSoon(HWND owner) {
  for (int i = 0; i < kOpenTries; ++i) {
    if (OpenClipboard(owner)) return true;
    Sleep(kOpenRetryMs);
  }
  return false;
}

}  // namespace

bool PutTextOnClipboard(HWND owner, std::string_view gbk) {
  const std::wstring wide = Wide(gbk);
  const std::string ansi(gbk);
  ClipboardData unicodeText(wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  ClipboardData ansiText(ansi.c_str(), ansi.size() + 1);
  if (!unicodeText.ready() || !ansiText.ready() || !OpenClipboardSoon(owner)) return false;
  bool put = EmptyClipboard() && unicodeText.HandTo(CF_UNICODETEXT) && ansiText.HandTo(CF_TEXT);
  CloseClipboard();
  return put;
}

}  // namespace qv::app
