// A settings file that cannot be read whole (too large, not a file, not GBK text) is never
// written: the program says so in a notice (why, in words, and that this run's changes are not
// kept), runs with the defaults, and leaves the file as it was, byte for byte.
#include <optional>

#include "gui_test.h"
#include "harness/screen_check.h"

namespace qv::gui {
namespace {

// A valid file that stores a packet size the defaults do not have, padded with comment lines
// to at least `length` bytes.
std::string SizedIni(size_t length) {
  std::string text = IniText({{"gway_size", "64"}, {"outer_size", "64"}});
  const std::string comment = ";" + std::string(77, 'x') + "\r\n";
  while (text.size() < length) text += comment;
  return text;
}

struct Case {
  const char* name;
  std::optional<std::string> bytes;  // none: ini.ini is a directory
  const char* reason;                // as the notice gives it
};

std::string Notice(const std::string& path, const std::string& reason) {
  return "无法读取设置文件：\r\n" + path + "\r\n\r\n原因：" + reason +
         "。\r\n\r\n本次运行使用默认设置，所做的更改不会保存，设置文件保持原样。";
}

TEST(SettingsFile, AFileThatCannotBeReadIsNoticedAndLeftAsItIs) {
  const Case cases[] = {
      {"larger than 1 MiB", SizedIni(2 << 20), "文件太大（超过 1024 KB）"},
      {"a directory", std::nullopt, "没有读取它的权限，或者它是一个文件夹"},
      {"invalid GBK bytes", SizedIni(0) + "note=\x81\x20\xff\x80\r\n",
       "它的内容不是 GBK 编码的文本"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramDir dir;
    ASSERT_TRUE(dir.ready());
    const std::string ini = dir.Join("ini.ini");
    if (c.bytes) {
      ASSERT_TRUE(dir.Write("ini.ini", *c.bytes));
    } else {
      ASSERT_TRUE(CreateDirectoryA(ini.c_str(), nullptr));
    }
    {
      QuorvaneApp app(dir);
      ASSERT_TRUE(app.main());
      HWND box = app.WaitForMessageBox();
      EXPECT_TRUE(box) << app.Describe();
      if (box) {
        EXPECT_EQ(TextOf(box), "温馨提示：");
        EXPECT_EQ(TextOf(GetDlgItem(box, 0xFFFF)), Notice(ini, c.reason));
        // The path stands on a line of its own, whole: the box is wide enough for it.
        EXPECT_TRUE(ShowsOnScreen(box, std::string("notice-") + c.name));
        EXPECT_TRUE(app.Answer(box, IDOK));
      }
      EXPECT_EQ(app.Text(kIdEditGatewaySize), "32");  // the defaults, not the file's 64
      EXPECT_EQ(app.Text(kIdEditOuterSize), "32");
      app.Type(kIdEditGatewaySize, "100");  // a store rule runs, and writes nothing
      EXPECT_EQ(app.Close(), 0u);
    }
    if (c.bytes) {
      const std::optional<std::string> after = dir.Read("ini.ini");
      ASSERT_TRUE(after);
      EXPECT_EQ(after->size(), c.bytes->size());
      EXPECT_TRUE(*after == *c.bytes);  // byte for byte (not printed: megabytes)
    } else {
      const DWORD attributes = GetFileAttributesA(ini.c_str());
      EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
      EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
      EXPECT_TRUE(dir.List("ini.ini").empty());
    }
  }
}

}  // namespace
}  // namespace qv::gui
