#include "platform/fs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>

#include "platform/posix/native_files.h"
#include "platform/text_encoding.h"

namespace qv {
namespace {

// A handle holds the descriptor plus one, so that descriptor 0 can never pass for "no file".
int Descriptor(const FileHandle& file) { return static_cast<int>(file.native()) - 1; }

// Path names arrive as GBK and are stored on disk as UTF-8, as Wine does in a UTF-8 locale.
bool NativePath(std::string_view path, std::string& native) {
  return !path.empty() && GbkToUtf8Exact(path, native);
}

// write(2) may take less than all; a finished line must reach the file whole.
bool WriteAllTo(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

int OpenForRewrite(std::string_view path) {
  std::string native;
  if (!NativePath(path, native)) return -1;
  return ::open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
}

}  // namespace

std::string JoinPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.empty() && path.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

std::string ProgramDirectory() {
  char buffer[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return {};
  std::string path(buffer, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  path.resize(slash == 0 ? 1 : slash);
  return Utf8ToGbk(path);
}

bool FileExists(std::string_view path) {
  std::string native;
  struct stat info;
  return NativePath(path, native) && ::lstat(native.c_str(), &info) == 0;
}

bool MakeDirectory(std::string_view path) {
  std::string native;
  return NativePath(path, native) && ::mkdir(native.c_str(), 0777) == 0;
}

bool IsRealDirectory(std::string_view path) {
  std::string native;
  struct stat info;
  return NativePath(path, native) && ::lstat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool RemoveFile(std::string_view path) {
  std::string native;
  return NativePath(path, native) && ::unlink(native.c_str()) == 0;
}

PathInfo InspectPath(std::string_view path) {
  PathInfo info;
  std::string native;
  struct stat at;
  if (!NativePath(path, native) || ::lstat(native.c_str(), &at) != 0) return info;
  info.link = S_ISLNK(at.st_mode);
  if (info.link && ::stat(native.c_str(), &at) != 0) return info;
  info.kind = S_ISREG(at.st_mode)   ? PathKind::RegularFile
              : S_ISDIR(at.st_mode) ? PathKind::Directory
                                    : PathKind::Other;
  return info;
}

FileHandle OpenRewrite(std::string_view path) {
  int fd = OpenForRewrite(path);
  return fd < 0 ? FileHandle() : FileHandle(static_cast<intptr_t>(fd) + 1);
}

// Whole or not at all: a write the disk cannot take (full, over a size limit) is cut back
// to where it began, so the next line never runs into a torn one.
bool WriteText(FileHandle& file, std::string_view text) {
  if (!file) return false;
  const int fd = Descriptor(file);
  const off_t start = ::lseek(fd, 0, SEEK_CUR);
  if (WriteAllTo(fd, text)) return true;
  if (start >= 0 && ::ftruncate(fd, start) == 0) ::lseek(fd, start, SEEK_SET);
  return false;
}

bool ReplaceContent(FileHandle& file, std::string_view text) {
  if (!file) return false;
  const int fd = Descriptor(file);
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (done == text.size()) return ::ftruncate(fd, static_cast<off_t>(done)) == 0;
  ::ftruncate(fd, static_cast<off_t>(WholeLinesLength(text.substr(0, done), "\r\n")));
  return false;
}

void CloseFile(FileHandle& file) {
  if (file) ::close(static_cast<int>(file.release()) - 1);
}

bool WriteWholeFile(std::string_view path, std::string_view bytes) {
  int fd = OpenForRewrite(path);
  if (fd < 0) return false;
  bool written = WriteAllTo(fd, bytes);
  return ::close(fd) == 0 && written;
}

bool ReplaceByRenameNative(const std::string& path, const std::string& temporaryPath,
                           std::string_view bytes, const ReplaceOptions& options) {
  // A leftover of an earlier failure goes first; O_EXCL | O_NOFOLLOW then makes the file
  // afresh, so a link planted in its place fails the open instead of being followed.
  ::unlink(temporaryPath.c_str());
  const int fd = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        static_cast<mode_t>(options.mode));
  if (fd < 0) return false;
  bool ok = true;
  struct stat old;
  if (options.keepModeAndOwner && ::stat(path.c_str(), &old) == 0) {
    ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Only root may give a file away; a file of our own keeps us as owner anyway.
    }
  }
  ok = WriteAllTo(fd, bytes) && ok;
  if (options.sync) ok = ::fsync(fd) == 0 && ok;
  // Closed whatever the write did: a full disk must not cost a descriptor per attempt.
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temporaryPath.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temporaryPath.c_str());
  return ok;
}

bool ReplaceByRename(std::string_view path, std::string_view temporaryPath, std::string_view bytes,
                     const ReplaceOptions& options) {
  std::string native, nativeTemporary;
  return NativePath(path, native) && NativePath(temporaryPath, nativeTemporary) &&
         ReplaceByRenameNative(native, nativeTemporary, bytes, options);
}

FileHandle CreateNewFile(std::string_view path) {
  std::string native;
  if (!NativePath(path, native)) return {};
  int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  return fd < 0 ? FileHandle() : FileHandle(static_cast<intptr_t>(fd) + 1);
}

// O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer; O_NOFOLLOW: a
// link fails the open (ELOOP) instead of leading elsewhere. Only then is the type known.
FileHandle OpenForReading(std::string_view path, ReadRefusal* refusal) {
  ReadRefusal ignored;
  ReadRefusal& why = refusal != nullptr ? *refusal : ignored;
  std::string native;
  why = ReadRefusal::Failed;
  if (!NativePath(path, native)) return {};
  const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    why = errno == ENOENT  ? ReadRefusal::Missing
          : errno == ELOOP ? ReadRefusal::Link
                           : ReadRefusal::Failed;
    return {};
  }
  FileHandle file(static_cast<intptr_t>(fd) + 1);
  struct stat info;
  if (::fstat(fd, &info) != 0) return {};
  if (!S_ISREG(info.st_mode)) {
    why = ReadRefusal::NotRegular;
    return {};
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  why = ReadRefusal::None;
  return file;
}

int64_t ReadSome(FileHandle& file, char* buffer, size_t length) {
  if (!file) return -1;
  while (true) {
    ssize_t n = ::read(Descriptor(file), buffer, length);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

namespace {

// Up to maxLength bytes from fd's current place; empty after a read error.
std::string ReadUpTo(int fd, size_t maxLength) {
  std::string bytes;
  char buffer[65536];
  while (bytes.size() < maxLength) {
    const size_t wanted = std::min(sizeof buffer, maxLength - bytes.size());
    ssize_t n = ::read(fd, buffer, wanted);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {};
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

}  // namespace

std::string ReadWholeFile(std::string_view path) {
  std::string native;
  if (!NativePath(path, native)) return {};
  int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string bytes = ReadUpTo(fd, SIZE_MAX);
  ::close(fd);
  return bytes;
}

std::string ReadFileStart(std::string_view path, size_t maxLength) {
  FileHandle file = OpenForReading(path);
  return file ? ReadUpTo(Descriptor(file), maxLength) : std::string();
}

}  // namespace qv
