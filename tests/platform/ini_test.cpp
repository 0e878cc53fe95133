// One table for both editions: natively it checks our own profile code, under Wine the
// platform's profile calls, so the two are held to the same behaviour.
#include "platform/ini.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

// One IniWrite call. Section and key are literals, while the value is a string so it can hold the
// 10240-byte text and embedded zero bytes.
struct Write {
  const char* section;
  const char* key;
  std::string value;
};

// One IniRead call, with strings so cases can pass blank-padded section and key names.
struct Read {
  std::string section;
  std::string key;
  std::string defaultValue;
};

// One table row: optional starting file content, writes applied in order, one read with its
// expected value, and the expected file bytes afterwards when given.
struct IniCase {
  const char* name;
  std::optional<std::string> fileBefore;  // none: no file
  std::vector<Write> writes;
  Read read;
  std::string expectedValue;
  std::optional<std::string> expectedFile;  // none: not checked
};

// One byte longer than the 10239 bytes a read returns, so the last case shows the cut.
const std::string kLong(10240, 'x');

// Writes keep key order, use CR LF with no blank lines, add new sections at the end and match
// names regardless of case. Reads drop leading blanks of names and the surrounding blanks and
// quotes of values. The default is used only for a missing file, section or key, never for an
// empty or blank name, which gives empty text.
const IniCase kCases[] = {
    {"keys in write order, CR LF, no blank lines",
     std::nullopt,
     {{"pingtest", "host", "127.0.0.1"}, {"pingtest", "size", "32"}, {"pingtest", "dir", "外网"}},
     {"pingtest", "dir", "d"},
     "外网",
     "[pingtest]\r\nhost=127.0.0.1\r\nsize=32\r\ndir=外网\r\n"},
    {"rewriting a key keeps its place",
     std::nullopt,
     {{"pingtest", "a", "1"}, {"pingtest", "b", "2"}, {"pingtest", "a", "3"}},
     {"pingtest", "a", ""},
     "3",
     "[pingtest]\r\na=3\r\nb=2\r\n"},
    {"a new section goes to the end",
     std::nullopt,
     {{"s1", "a", "1"}, {"s2", "b", "2"}, {"s1", "c", "3"}},
     {"s2", "b", ""},
     "2",
     "[s1]\r\na=1\r\nc=3\r\n[s2]\r\nb=2\r\n"},
    {"sections and keys without case",
     std::nullopt,
     {{"PingTest", "Key", "v"}, {"pingtest", "KEY", "w"}},
     {"PINGTEST", "key", ""},
     "w",
     "[PingTest]\r\nKey=w\r\n"},
    {"missing file gives the default", std::nullopt, {}, {"pingtest", "a", "d"}, "d", std::nullopt},
    {"missing key gives the default",
     "[pingtest]\r\nb=1\r\n",
     {},
     {"pingtest", "a", "d"},
     "d",
     std::nullopt},
    {"missing section gives the default",
     "[other]\r\na=1\r\n",
     {},
     {"pingtest", "a", "d"},
     "d",
     std::nullopt},
    {"empty key gives empty text, not the default",
     "[pingtest]\r\na=1\r\n",
     {},
     {"pingtest", "", "d"},
     "",
     std::nullopt},
    {"blank key gives empty text",
     "[pingtest]\r\na=1\r\n",
     {},
     {"pingtest", " \t", "d"},
     "",
     std::nullopt},
    {"blank section gives empty text",
     "[pingtest]\r\na=1\r\n",
     {},
     {"  ", "a", "d"},
     "",
     std::nullopt},
    {"leading blanks of section and key are dropped",
     "[pingtest]\r\nhost=h\r\n",
     {},
     {" \tpingtest", "  host", "d"},
     "h",
     std::nullopt},
    {"an empty value is a value",
     std::nullopt,
     {{"pingtest", "empty", ""}},
     {"pingtest", "empty", "d"},
     "",
     "[pingtest]\r\nempty=\r\n"},
    {"surrounding quotes are removed",
     "[s]\r\nq=  \"quoted\"  \r\nr='single'\r\n",
     {},
     {"s", "q", ""},
     "quoted",
     std::nullopt},
    {"blanks around the equals sign of a hand-edited file",
     "[s]\r\n k = v w \r\n",
     {},
     {"s", "k", ""},
     "v w",
     std::nullopt},
    {"lines ending in LF alone", "[s]\nk=v\n", {}, {"s", "k", ""}, "v", std::nullopt},
    {"trailing blanks of the default are dropped",
     std::nullopt,
     {},
     {"s", "k", "d  "},
     "d",
     std::nullopt},
    {"a line without equals sign holds no value",
     "[s]\r\nk\r\n",
     {},
     {"s", "k", "d"},
     "d",
     std::nullopt},
    {"at most 10239 bytes come back",
     std::nullopt,
     {{"s", "long", kLong}},
     {"s", "long", ""},
     kLong.substr(0, 10239),
     std::nullopt},
};

TEST(IniFile, BehavesLikeThePrivateProfileCalls) {
  for (const IniCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new temporary directory per case, so no file carries over between rows.
    test::TempDir temp;
    std::string file = temp.Join("ini.ini");
    if (c.fileBefore) {
      ASSERT_TRUE(WriteWholeFile(file, *c.fileBefore));
    }
    // Every write of every case must report success, since refused writes are checked in their own
    // test.
    for (const Write& w : c.writes) ASSERT_TRUE(IniWrite(file, w.section, w.key, w.value));
    EXPECT_EQ(IniRead(file, c.read.section, c.read.key, c.read.defaultValue), c.expectedValue);
    if (c.expectedFile) {
      EXPECT_EQ(ReadWholeFile(file), *c.expectedFile);
    }
  }
}

TEST(IniFile, FileNameAndGbkNames) {
  test::TempDir temp;
  std::string file = temp.Join("设置.ini");
  ASSERT_TRUE(IniWrite(file, "pingtest", "outer_addr", "www.example.com"));
  // Leading blanks of the file name are dropped, as they are for section and key.
  EXPECT_EQ(IniRead(" \t" + file, "pingtest", "outer_addr", ""), "www.example.com");
  // An empty or blank file name gives empty text, not the default.
  EXPECT_EQ(IniRead("", "pingtest", "outer_addr", "d"), "");
  EXPECT_EQ(IniRead("   ", "pingtest", "outer_addr", "d"), "");
}

// A value written as it is would end its line at a line break, and the rest would be read
// back as a key of its own: nothing with a control character is written, the file stays
// byte for byte.
TEST(IniFile, AControlCharacterIsNeverWritten) {
  const std::string before = "[pingtest]\r\ngway_ip=10.0.0.1\r\n";
  const Write refused[] = {
      {"pingtest", "gway_ip", "127.0.0.1\r\nlog=1"},
      {"pingtest", "gway_ip", "127.0.0.1\nlog=1"},
      {"pingtest", "gway_ip", "127.0.0.1\rlog=1"},
      {"pingtest", "gway_ip", "a\tb"},
      {"pingtest", "gway_ip", "\x1b[2J"},
      {"pingtest", "gway_ip", "a\x7f"},
      {"pingtest", "gway_ip", std::string("a\0b", 3)},
      {"pingtest", "gway_ip\r\nlog", "1"},
      {"pingtest\r\n[other]", "gway_ip", "1"},
  };
  for (const Write& w : refused) {
    SCOPED_TRACE(std::string(w.section) + "/" + w.key + "=" + w.value);
    test::TempDir temp;
    const std::string file = temp.Join("ini.ini");
    // Refused while no file exists yet: the call returns false, and the file is not created.
    EXPECT_FALSE(IniWrite(file, w.section, w.key, w.value));
    EXPECT_FALSE(FileExists(file));  // not even made
    ASSERT_TRUE(WriteWholeFile(file, before));
    // Refused with a file present: the bytes stay unchanged, and no log key slips in through a
    // line break.
    EXPECT_FALSE(IniWrite(file, w.section, w.key, w.value));
    EXPECT_EQ(ReadWholeFile(file), before);
    EXPECT_EQ(IniRead(file, "pingtest", "log", "none"), "none");
  }
  // Several at once: the refused pair is left out, the others are written.
  test::TempDir temp;
  const std::string file = temp.Join("ini.ini");
  ASSERT_TRUE(WriteWholeFile(file, before));
  // IniWriteAll writes a set of pairs into one section. It returns false because one pair is
  // refused, yet the other pairs are still written.
  EXPECT_FALSE(IniWriteAll(file, "pingtest",
                           {{"gway_size", "64"}, {"gway_ip", "127.0.0.1\r\nlog=1"}, {"log", "0"}}));
  // gway_ip keeps its old value in its place, and the new keys gway_size and log are appended in
  // the order given.
  EXPECT_EQ(ReadWholeFile(file), "[pingtest]\r\ngway_ip=10.0.0.1\r\ngway_size=64\r\nlog=0\r\n");
}

TEST(IniFile, WritingIntoAMissingDirectoryFails) {
  test::TempDir temp;
  std::string file = JoinPath(temp.Join("missing"), "ini.ini");
  // The directory is not created on the way: the write fails and no file appears.
  EXPECT_FALSE(IniWrite(file, "pingtest", "a", "1"));
  EXPECT_FALSE(FileExists(file));
}

}  // namespace
}  // namespace qv
