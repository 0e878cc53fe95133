// The page's style sheet carries the palette that the Windows program's graph paints with.
#include "report/report_colours.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ReportColours, CssColourTakesTheShortFormOnlyWhereItSaysTheSame) {
  const struct {
    Rgb colour;
    const char* css;
  } cases[] = {
      {{0x1f, 0x77, 0xb4}, "#1f77b4"}, {{0x99, 0x99, 0x99}, "#999"},
      {{0xfb, 0xfb, 0xfb}, "#fbfbfb"}, {{0x00, 0x00, 0x00}, "#000"},
      {{0xff, 0xff, 0xfe}, "#fffffe"}, {{0x11, 0x22, 0x30}, "#112230"},
  };
  for (const auto& c : cases) EXPECT_EQ(CssColour(c.colour), c.css) << c.css;
}

TEST(ReportColours, StyleSheetRulesCarryThePalette) {
  const std::string sheet = ReportStyle();
  for (const char* rule : {
           ":root{--t0:#1f77b4;--t1:#2ca02c;--loss:#d62728}",
           ".verdict.v0{border-color:#e6550d;background:#fff1e6}",
           ".verdict.v1{border-color:#6a51a3;background:#f2effa}",
           ".verdict.v2{border-color:#8c6d31;background:#f7f1e3}",
           ".pf{fill:#fbfbfb;stroke:#ccc}",
           ".bd{stroke:none;opacity:.45}",
           ".ep{opacity:.22}.ep.v0{fill:#e6550d}.ep.v1{fill:#6a51a3}.ep.v2{fill:#8c6d31}"
           ".ep.v3{fill:#bdbd22}.ep.v4{fill:#999}",
           "@media print{",
       }) {
    EXPECT_NE(sheet.find(rule), std::string::npos) << rule;
  }
  // Every mark was filled in: the only "@" left is the media rule's.
  EXPECT_EQ(sheet.find('@'), sheet.find("@media"));
  EXPECT_EQ(sheet.find('@', sheet.find("@media") + 1), std::string::npos);
}

}  // namespace
}  // namespace qv
