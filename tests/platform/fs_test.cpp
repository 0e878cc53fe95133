/*
 * Exercises the file layer in a temporary directory: GBK-named directories and files, line writing
 * through an open handle, whole-file reads and writes, reading only regular files, and replacing a
 * file by renaming a temporary one over it. AppendLine ends each line with CR LF, and the line is
 * in the file as soon as the call returns. A moved-from or closed FileHandle tests false, and
 * writes through an empty handle fail. Failures show as false, -1 or empty text.
 */
#include "platform/fs.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "support/temp_dir.h"

namespace qv {
namespace {

using test::TempDir;

TEST(Files, GbkNamedDirectoryAndFileRoundTrip) {
  TempDir temp;
  std::string directory = temp.Join("外网");
  std::string file = JoinPath(directory, "0.测试结果.txt");
  // The first creation succeeds, and a second call on the existing directory returns false.
  ASSERT_TRUE(MakeDirectory(directory));
  EXPECT_FALSE(MakeDirectory(directory));  // already there
  EXPECT_TRUE(FileExists(directory));

  FileHandle handle = OpenRewrite(file);
  ASSERT_TRUE(handle);
  // AppendLine adds CR LF even to empty text, while WriteText adds nothing, which gives the
  // expected content below.
  EXPECT_TRUE(AppendLine(handle, "第一行"));
  EXPECT_TRUE(AppendLine(handle, ""));
  EXPECT_TRUE(WriteText(handle, "x"));
  CloseFile(handle);
  // CloseFile leaves the handle empty, so a closed handle tests false.
  EXPECT_FALSE(handle);

  EXPECT_TRUE(FileExists(file));
  EXPECT_EQ(ReadWholeFile(file), "第一行\r\n\r\nx");
  EXPECT_TRUE(RemoveFile(file));
  EXPECT_FALSE(FileExists(file));
  // Removing a file that is already gone returns false.
  EXPECT_FALSE(RemoveFile(file));
}

TEST(Files, AppendLineOfEmptyTextWritesOnlyTheLineEnd) {
  TempDir temp;
  std::string file = temp.Join("empty.txt");
  FileHandle handle = OpenRewrite(file);
  ASSERT_TRUE(handle);
  ASSERT_TRUE(AppendLine(handle, ""));
  CloseFile(handle);
  EXPECT_EQ(ReadWholeFile(file), "\r\n");
}

// Nothing is held back in a buffer of the program, and the file stays readable while open.
TEST(Files, EachLineIsInTheFileAsSoonAsItIsWritten) {
  TempDir temp;
  std::string file = temp.Join("flow.txt");
  FileHandle handle = OpenRewrite(file);
  ASSERT_TRUE(handle);
  ASSERT_TRUE(AppendLine(handle, "1"));
  // Read back while the handle is still open: the line is already in the file when AppendLine
  // returns.
  EXPECT_EQ(ReadWholeFile(file), "1\r\n");
  ASSERT_TRUE(AppendLine(handle, "2"));
  EXPECT_EQ(ReadWholeFile(file), "1\r\n2\r\n");
}

TEST(Files, OpenRewriteTruncates) {
  TempDir temp;
  std::string file = temp.Join("result.txt");
  // The old contents are longer, so any bytes left after the new line would show if the open did
  // not truncate.
  ASSERT_TRUE(WriteWholeFile(file, "old contents that are longer"));
  FileHandle handle = OpenRewrite(file);
  ASSERT_TRUE(handle);
  ASSERT_TRUE(AppendLine(handle, "new"));
  CloseFile(handle);
  EXPECT_EQ(ReadWholeFile(file), "new\r\n");
}

TEST(Files, FailuresReportAndWriteNothing) {
  TempDir temp;
  std::string missing = temp.Join("missing");
  FileHandle handle = OpenRewrite(JoinPath(missing, "a.txt"));
  EXPECT_FALSE(handle);
  // The handle from a failed open is empty, so every write through it returns false.
  EXPECT_FALSE(AppendLine(handle, "x"));
  EXPECT_FALSE(WriteText(handle, "x"));
  CloseFile(handle);                                        // an empty handle is ignored
  EXPECT_FALSE(MakeDirectory(JoinPath(missing, "child")));  // one level only
  EXPECT_FALSE(WriteWholeFile(JoinPath(missing, "a.txt"), "x"));
  EXPECT_EQ(ReadWholeFile(JoinPath(missing, "a.txt")), "");
  EXPECT_EQ(ReadWholeFile(temp.path()), "");  // a directory is no file
  EXPECT_FALSE(FileExists(missing));
  EXPECT_FALSE(RemoveFile(missing));
  EXPECT_FALSE(FileExists(""));
}

TEST(Files, WholeFileKeepsEveryByte) {
  TempDir temp;
  std::string file = temp.Join("speedtest.txt");
  // Seven bytes given with an explicit length, because the embedded zero byte would otherwise end
  // the literal. They must read back unchanged, CR LF included.
  const std::string bytes(
      "a\0\xFF\r\n\x81"
      "A",
      7);
  ASSERT_TRUE(WriteWholeFile(file, bytes));
  EXPECT_EQ(ReadWholeFile(file), bytes);
  // Writing empty text still leaves an existing, empty file.
  ASSERT_TRUE(WriteWholeFile(file, ""));
  EXPECT_TRUE(FileExists(file));
  EXPECT_EQ(ReadWholeFile(file), "");
}

TEST(Files, MovingAHandleMovesTheOpenFile) {
  TempDir temp;
  std::string first = temp.Join("1.txt");
  std::string second = temp.Join("2.txt");
  FileHandle a = OpenRewrite(first);
  FileHandle b = OpenRewrite(second);
  ASSERT_TRUE(a && b);
  b = std::move(a);  // closes 2.txt, b now writes 1.txt
  EXPECT_FALSE(a);
  ASSERT_TRUE(AppendLine(b, "one"));
  // Move construction also leaves the source empty and keeps the file open in the new handle, so
  // both lines land in 1.txt in order.
  FileHandle c(std::move(b));
  EXPECT_FALSE(b);
  ASSERT_TRUE(AppendLine(c, "two"));
  CloseFile(c);
  EXPECT_EQ(ReadWholeFile(first), "one\r\ntwo\r\n");
  EXPECT_TRUE(RemoveFile(second));  // closed, so it can go even on Windows
}

// A reader opens only a regular file: a directory and a missing name are refused and say so.
// (Links, pipes and devices: tests/posix/planted_links_test.cpp. Wine 8 cannot make a Windows
// link (its CreateSymbolicLinkW makes nothing) and shows a Unix link as what it points to.)
TEST(Files, OpenForReadingTakesOnlyARegularFile) {
  TempDir temp;
  const std::string file = temp.Join("流水.txt");
  ASSERT_TRUE(WriteWholeFile(file, "line\r\n"));
  ASSERT_TRUE(MakeDirectory(temp.Join("folder")));
  struct Case {
    std::string path;
    ReadRefusal refusal;
  } cases[] = {
      {file, ReadRefusal::None},
      {temp.Join("folder"), ReadRefusal::NotRegular},
      {temp.Join("missing.txt"), ReadRefusal::Missing},
      {JoinPath(temp.Join("missing"), "a.txt"), ReadRefusal::Missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Preset to a value no case expects, so each case shows that OpenForReading wrote its own
    // refusal.
    ReadRefusal refusal = ReadRefusal::Failed;
    FileHandle handle = OpenForReading(c.path, &refusal);
    EXPECT_EQ(refusal, c.refusal);
    EXPECT_EQ(static_cast<bool>(handle), c.refusal == ReadRefusal::None);
    char buffer[16];
    // The file holds six bytes, line plus CR LF, read in one call into the 16-byte buffer. An
    // empty handle reads -1.
    EXPECT_EQ(ReadSome(handle, buffer, sizeof buffer), handle ? 6 : -1);
  }
  // Reading the start of a directory gives empty text.
  EXPECT_EQ(ReadFileStart(temp.Join("folder"), 100), "");
  EXPECT_EQ(InspectPath(file).kind, PathKind::RegularFile);
  EXPECT_EQ(InspectPath(temp.Join("folder")).kind, PathKind::Directory);
  EXPECT_EQ(InspectPath(temp.Join("missing.txt")).kind, PathKind::Missing);
  EXPECT_FALSE(InspectPath(file).link);
  EXPECT_FALSE(InspectPath(temp.Join("folder")).link);
}

// Written beside and renamed over: the old content or the new, no temporary file left, and
// a failure leaves the old file as it was.
TEST(Files, ReplaceByRenameLeavesOldOrNewAndNoTemporaryFile) {
  TempDir temp;
  const std::string path = temp.Join("设置.ini");
  const std::string temporary = temp.Join("设置.ini.tmp");
  // A leftover temporary file does not stop the replace: it is overwritten and gone afterwards.
  ASSERT_TRUE(WriteWholeFile(temporary, "a leftover"));
  ASSERT_TRUE(ReplaceByRename(path, temporary, "first\r\n"));
  ASSERT_TRUE(ReplaceByRename(path, temporary, "second\r\n", {.sync = true}));
  EXPECT_EQ(ReadWholeFile(path), "second\r\n");
  EXPECT_FALSE(FileExists(temporary));
  // A temporary file in a missing directory fails, and so does a target in a missing directory.
  // Both leave the earlier content, and no temporary file appears.
  EXPECT_FALSE(ReplaceByRename(path, JoinPath(temp.Join("missing"), "t.tmp"), "third"));
  EXPECT_FALSE(ReplaceByRename(JoinPath(temp.Join("missing"), "x.ini"), temporary, "third"));
  EXPECT_EQ(ReadWholeFile(path), "second\r\n");
  EXPECT_FALSE(FileExists(temporary));
}

TEST(Files, WholeLinesLengthEndsAfterTheLastLineEnd) {
  // The length runs to the end of the last complete separator. "a\r\nb\r\nc" gives 6, leaving the
  // unfinished c. In "a\r\nb\r" the lone CR is no line end, so only 3 counts. Text without any
  // separator gives 0.
  EXPECT_EQ(WholeLinesLength("", "\r\n"), 0u);
  EXPECT_EQ(WholeLinesLength("no end", "\r\n"), 0u);
  EXPECT_EQ(WholeLinesLength("a\r\nb\r\nc", "\r\n"), 6u);
  EXPECT_EQ(WholeLinesLength("a\r\nb\r", "\r\n"), 3u);
  EXPECT_EQ(WholeLinesLength("a\nb\n", "\n"), 4u);
}

TEST(Files, ProgramDirectoryExistsWithoutTrailingSeparator) {
  // ProgramDirectory must be non-empty, must exist, and must end without a slash or backslash.
  std::string directory = ProgramDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_NE(directory.back(), '/');
  EXPECT_NE(directory.back(), '\\');
  EXPECT_TRUE(FileExists(directory));
}

}  // namespace
}  // namespace qv
