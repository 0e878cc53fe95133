/*
 * Finds a top-level window of the calling thread by exact class name, enumerating the thread's
 * windows and stopping at the first match.
 */
#include "app/win/owned_window_proc.h"

#include <iterator>

namespace qv::app {
namespace {

struct Search {
  const wchar_t* className;
  HWND found;
};

BOOL CALLBACK MatchClass(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<Search*>(context);
  wchar_t name[64] = {};
  GetClassNameW(window, name, static_cast<int>(std::size(name)));
  if (lstrcmpW(name, search->className) != 0) return TRUE;
  // Returning FALSE stops the enumeration, so the first match wins.
  search->found = window;
  return FALSE;
}

}  // namespace

HWND FindThreadWindow(const wchar_t* className) {
  Search search{className, nullptr};
  EnumThreadWindows(GetCurrentThreadId(), MatchClass, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace qv::app
