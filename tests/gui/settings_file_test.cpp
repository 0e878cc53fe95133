// A settings file that cannot be read whole (too large, not a file, not GBK text) is never
// written: the program says so in a notice, runs with the defaults, and leaves the file as
// it was, byte for byte.
#include <optional>

#include "gui_test.h"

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
  const char* problem;               // the end of the notice, or "" when the system's own
};

TEST(SettingsFile, AFileThatCannotBeReadIsNoticedAndLeftAsItIs) {
  const Case cases[] = {
      {"larger than 1 MiB", SizedIni(2 << 20), "larger than 1048576 bytes"},
      {"a directory", std::nullopt, ""},
      {"invalid GBK bytes", SizedIni(0) + "note=\x81\x20\xff\x80\r\n", "not GBK text"},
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
        const std::string notice = TextOf(GetDlgItem(box, 0xFFFF));
        const std::string start = "cannot read the settings file " + ini + ": ";
        EXPECT_EQ(notice.substr(0, start.size()), start);
        if (*c.problem) {
          EXPECT_EQ(notice, start + c.problem);
        }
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
