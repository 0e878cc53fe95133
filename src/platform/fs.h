// Files and directories. Path names are GBK byte strings; they are converted to the
// platform's own form here (UTF-8 on Linux, UTF-16 on Windows). Contents are written as given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// An open file, written forward from position 0. Empty (false) means "no file open";
// writers skip an empty handle. Closing happens on destruction or by CloseFile.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(intptr_t native) : native_(native) {}
  FileHandle(FileHandle&& other) noexcept : native_(other.release()) {}
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  explicit operator bool() const { return native_ != 0; }
  intptr_t native() const { return native_; }
  intptr_t release() {
    intptr_t n = native_;
    native_ = 0;
    return n;
  }

 private:
  intptr_t native_ = 0;
};

// The separator between a directory and a name on this platform.
std::string JoinPath(std::string_view directory, std::string_view name);

// Directory of the running program file, without a trailing separator.
std::string ProgramDirectory();

bool FileExists(std::string_view path);
bool MakeDirectory(std::string_view path);  // one level; fails when it already exists
// A directory itself, not a link to one.
bool IsRealDirectory(std::string_view path);
bool RemoveFile(std::string_view path);

enum class PathKind { Missing, RegularFile, Directory, Other };  // Other: a pipe, a device...
struct PathInfo {
  PathKind kind = PathKind::Missing;  // of what the path leads to, through a link
  bool link = false;                  // the path itself is a link (a dangling one included)
};
PathInfo InspectPath(std::string_view path);

// Creates or truncates for writing; other programs may read and write it meanwhile. A link
// at the path is not followed (the open fails), so a planted one cannot redirect the write.
// Every write goes straight to the operating system, so a crash loses no finished line.
FileHandle OpenRewrite(std::string_view path);
// All of the text or, when the file cannot take it all, none of it (false).
bool WriteText(FileHandle& file, std::string_view text);
// Makes the text the file's whole content, in place (no reopening, no waiting for the old
// content to reach the disk). When the disk cannot take it all, the file is cut back to the
// end of the last whole line written (false).
bool ReplaceContent(FileHandle& file, std::string_view text);
// The text and CR LF in one write, so a reader never sees a line without its end.
inline bool AppendLine(FileHandle& file, std::string_view text) {
  return file && WriteText(file, std::string(text) + "\r\n");
}
void CloseFile(FileHandle& file);  // an empty handle is ignored

inline FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    CloseFile(*this);
    native_ = other.release();
  }
  return *this;
}

inline FileHandle::~FileHandle() { CloseFile(*this); }

// The length of `text` up to and including its last `lineEnd`; 0 when it has none. Where a
// file that took only part of some lines is cut back to, so the next write never runs on from
// half a line.
inline size_t WholeLinesLength(std::string_view text, std::string_view lineEnd) {
  const size_t end = text.rfind(lineEnd);
  return end == std::string_view::npos ? 0 : end + lineEnd.size();
}

bool WriteWholeFile(std::string_view path, std::string_view bytes);

// How ReplaceByRename makes the new file (permissions and owners are POSIX's; Windows keeps
// its own).
struct ReplaceOptions {
  uint32_t mode = 0666;           // of a new file, less the umask
  bool keepModeAndOwner = false;  // take those of the file replaced, when there is one
  bool sync = false;              // on the disk before the rename, so a crash keeps one whole
};

// Makes `bytes` the content of `path` by way of a new file at `temporaryPath` beside it
// (made afresh: what stands there goes first, and a link there is not followed), renamed
// over `path` once written and closed: a reader finds the old content or the new, never part
// of one. On any failure the temporary file is removed and `path` is left as it was.
bool ReplaceByRename(std::string_view path, std::string_view temporaryPath, std::string_view bytes,
                     const ReplaceOptions& options = {});
// Creates a file that does not exist yet (never one that does, never through a link), so a
// new file cannot replace an old one; empty when the name is taken or cannot be made.
FileHandle CreateNewFile(std::string_view path);

// Why OpenForReading gave no file.
enum class ReadRefusal {
  None,
  Missing,     // nothing at the path
  Link,        // a symbolic link (or other reparse point): not followed
  NotRegular,  // a directory, a pipe, a device or a socket
  Failed,      // it could not be opened (permissions, a name the system cannot hold)
};

// Reading forward in pieces, for files too large to read whole; others may write meanwhile.
// Only a regular file is opened: a link at the path is not followed, and a pipe or a device
// is refused without waiting for a writer, so what is read is a file that ends. `refusal`,
// when given, says why the handle is empty.
FileHandle OpenForReading(std::string_view path, ReadRefusal* refusal = nullptr);
// Up to `length` bytes into `buffer`: the count read, 0 at the end, -1 on an error.
int64_t ReadSome(FileHandle& file, char* buffer, size_t length);

std::string ReadWholeFile(std::string_view path);  // empty when it cannot be read
// At most the first `maxLength` bytes of a regular file, for the output of another program.
// Empty when it cannot be read or is no regular file: a link, a pipe or a device is never
// opened in a way that could wait for a writer.
std::string ReadFileStart(std::string_view path, size_t maxLength);

}  // namespace qv
