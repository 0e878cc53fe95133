/*
 * Checks that on POSIX the file layer stores names, which the program holds in GBK, as UTF-8 on
 * disk, refuses names that are not valid GBK, and leaves file contents as written. NamesIn lists a
 * directory's raw on-disk names so they can be compared with UTF-8 bytes spelled out in escapes;
 * further tests cover IniWrite leaving only its target file and the edge cases of the GBK and
 * UTF-8 converters.
 */
#include <dirent.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/fs.h"
#include "platform/ini.h"
#include "platform/text_encoding.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

// UTF-8 bytes written out, since every literal of the sources is compiled to GBK.
const std::string kOuterUtf8 = "\xE5\xA4\x96\xE7\xBD\x91";  // 外网
const std::string kResultUtf8 =
    "0.\xE6\xB5\x8B\xE8\xAF\x95\xE7\xBB\x93\xE6\x9E\x9C.txt";  // 0.测试结果.txt

// Gives an empty set when the directory cannot be opened, and leaves out the . and .. entries.
std::set<std::string> NamesIn(const std::string& directory) {
  std::set<std::string> names;
  DIR* dir = opendir(directory.c_str());
  if (!dir) return names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.insert(name);
  }
  closedir(dir);
  return names;
}

TEST(PosixNames, GbkNamesAreStoredAsUtf8) {
  test::TempDir temp;
  std::string directory = temp.Join("外网");
  ASSERT_TRUE(MakeDirectory(directory));
  ASSERT_TRUE(WriteWholeFile(JoinPath(directory, "0.测试结果.txt"), "内容"));
  EXPECT_EQ(NamesIn(temp.path()), std::set<std::string>{kOuterUtf8});
  // The path is built from the on-disk UTF-8 name directly, so no conversion is involved in
  // reaching the inner directory.
  EXPECT_EQ(NamesIn(temp.path() + "/" + kOuterUtf8), std::set<std::string>{kResultUtf8});
  EXPECT_EQ(ReadWholeFile(JoinPath(directory, "0.测试结果.txt")), "内容");  // contents stay GBK
}

TEST(PosixNames, NameThatIsNotGbkIsRefused) {
  test::TempDir temp;
  EXPECT_FALSE(MakeDirectory(temp.Join("bad\x81")));
  EXPECT_FALSE(OpenRewrite(temp.Join("\xFF")));
  // A refused name creates nothing at all, not even a file under a replaced name.
  EXPECT_TRUE(NamesIn(temp.path()).empty());
}

TEST(PosixNames, SettingsWriteLeavesNoTemporaryFile) {
  test::TempDir temp;
  ASSERT_TRUE(IniWrite(temp.Join("ini.ini"), "pingtest", "a", "1"));
  ASSERT_TRUE(IniWrite(temp.Join("ini.ini"), "pingtest", "a", "2"));
  EXPECT_EQ(NamesIn(temp.path()), std::set<std::string>{"ini.ini"});
}

TEST(Utf8Edge, Conversions) {
  EXPECT_EQ(GbkToUtf8("外网"), kOuterUtf8);
  EXPECT_EQ(Utf8ToGbk(kOuterUtf8), "外网");
  // The lossy converters put ? in place of what they cannot convert; the Exact form instead
  // returns false and leaves its output string as it was.
  EXPECT_EQ(GbkToUtf8("a\x81"), "a?");  // a lead byte without its second byte
  EXPECT_EQ(Utf8ToGbk("a\xF0\x9F\x98\x80"
                      "b"),
            "a?b");  // a character that GBK lacks
  EXPECT_EQ(Utf8ToGbk(""), "");
  std::string utf8 = "untouched";
  EXPECT_FALSE(GbkToUtf8Exact("\xFF", utf8));
  EXPECT_EQ(utf8, "untouched");
}

}  // namespace
}  // namespace qv
