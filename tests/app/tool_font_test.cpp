// The controls' font as this machine resolves it. Every window test that reads the screen
// relies on Chinese texts being drawn with real glyphs; without a CJK font (the set-up installs
// fonts-wqy-microhei) they come out as empty boxes while every text read through messages is
// still right. This test names the missing font instead of leaving a pixel count to fail.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "app/win/screen_scale.h"

namespace qv::app {
namespace {

TEST(ToolFont, HasGlyphsForTheProgramsChineseTexts) {
  HFONT font = CreateToolFont(14);
  ASSERT_TRUE(font);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  wchar_t face[LF_FACESIZE] = L"";
  GetTextFaceW(dc, LF_FACESIZE, face);
  const std::wstring texts = L"超时外网无数据记录列表开始测试";
  WORD glyphs[32] = {};
  const DWORD converted = GetGlyphIndicesW(dc, texts.c_str(), static_cast<int>(texts.size()),
                                           glyphs, GGI_MARK_NONEXISTING_GLYPHS);
  int missing = 0;
  for (size_t i = 0; i < texts.size(); ++i) missing += glyphs[i] == 0xFFFF;
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  char faceName[LF_FACESIZE * 3] = "";
  WideCharToMultiByte(CP_UTF8, 0, face, -1, faceName, sizeof faceName, nullptr, nullptr);
  ASSERT_EQ(converted, texts.size());
  EXPECT_EQ(missing, 0) << "the font resolved to \"" << faceName
                        << "\" (bytes in UTF-8), which lacks Chinese glyphs: install a CJK "
                           "font (tools/setup.sh installs fonts-wqy-microhei)";
  std::printf("  the controls' font resolves to \"%s\" (UTF-8)\n", faceName);
}

}  // namespace
}  // namespace qv::app
