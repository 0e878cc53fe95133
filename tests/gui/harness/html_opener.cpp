/*
 * Points the .html association at a copied browser program and restores the previous association
 * on destruction; also converts the tests' GBK texts to UTF-8 for searching the report page.
 */
#include "harness/html_opener.h"

#include <windows.h>

#include "harness/window_ops.h"

namespace qv::gui {
namespace {

constexpr const char* kClass = "qvtest.report";

bool Set(const std::string& key, const std::string& value) {
  return RegSetValueA(HKEY_CLASSES_ROOT, key.c_str(), REG_SZ, value.c_str(),
                      static_cast<DWORD>(value.size())) == ERROR_SUCCESS;
}

}  // namespace

HtmlOpener::HtmlOpener(const ProgramDir& dir, const std::string& browserExe) {
  const std::string exe = dir.Join("fake_browser.exe"), record = dir.Join("opened.txt");
  if (!CopyFileA(browserExe.c_str(), exe.c_str(), FALSE)) return;
  char old[512] = "";
  LONG size = sizeof old;
  // The current .html value is kept for the destructor; with none, the destructor deletes the key.
  hadOld_ = RegQueryValueA(HKEY_CLASSES_ROOT, ".html", old, &size) == ERROR_SUCCESS;
  old_ = old;
  // The copied program gets the record file first and the page path as %1.
  const std::string command = "\"" + exe + "\" \"" + record + "\" \"%1\"";
  ok_ = Set(".html", kClass) && Set(std::string(kClass) + "\\shell\\open\\command", command);
}

HtmlOpener::~HtmlOpener() {
  if (hadOld_) {
    Set(".html", old_);
  } else {
    RegDeleteKeyA(HKEY_CLASSES_ROOT, ".html");
  }
  RegDeleteTreeA(HKEY_CLASSES_ROOT, kClass);
}

std::string Utf8(const std::string& gbk) {
  const std::wstring wide = Widen(gbk);
  // The first call only measures the UTF-8 length; the second fills a string of exactly that size.
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(size_t(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), text.data(), length, nullptr,
                      nullptr);
  return text;
}

bool PageContains(const std::string& page, const std::string& gbk) {
  return page.find(Utf8(gbk)) != std::string::npos;
}

bool PageComplete(const std::string& page) {
  // More than eight bytes, so the page holds more than its closing tag.
  return page.size() > 8 && page.compare(page.size() - 8, 8, "</html>\n") == 0;
}

}  // namespace qv::gui
