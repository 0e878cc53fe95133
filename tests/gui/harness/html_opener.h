// A stand-in for the default browser: puts a program into the program directory and makes it
// the program that opens .html files for the object's lifetime; it records what it was asked
// to open in opened.txt there (tests/gui/fake_browser.cpp). And the report page's text, which
// is UTF-8, against the tests' GBK texts.
#pragma once

#include <string>

#include "program_dir.h"

namespace qv::gui {

class HtmlOpener {
 public:
  HtmlOpener(const ProgramDir& dir, const std::string& browserExe);
  ~HtmlOpener();
  HtmlOpener(const HtmlOpener&) = delete;
  HtmlOpener& operator=(const HtmlOpener&) = delete;
  bool ok() const { return ok_; }

 private:
  bool hadOld_ = false;
  bool ok_ = false;
  std::string old_;
};

// GBK (the tests' texts) to UTF-8 (the page's).
std::string Utf8(const std::string& gbk);
bool PageContains(const std::string& page, const std::string& gbk);
// The page was written to its end.
bool PageComplete(const std::string& page);

}  // namespace qv::gui
