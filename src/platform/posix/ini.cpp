#include "platform/ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/ini_args.h"
#include "platform/posix/native_files.h"
#include "platform/posix/profile.h"
#include "platform/text_encoding.h"

namespace qv {
namespace {

// Serialises the read-modify-write of every settings file of the process, and the cache.
std::mutex& FileLock() {
  static std::mutex lock;
  return lock;
}

// The profile calls strip trailing blanks from the default but always keep its first byte.
std::string_view TrimDefault(std::string_view text) {
  while (text.size() > 1 && text.back() == ' ') text.remove_suffix(1);
  return text;
}

struct FileRead {
  bool missing = false;
  std::string problem;  // empty when read (or missing)
  std::string bytes;
  struct stat info {};
};

// Reads a regular file of at most kMaxIniFileBytes. Opened without blocking, so that a FIFO
// cannot hold the start up; a symlink is followed (the file may live elsewhere).
FileRead ReadSettingsFile(const std::string& nativePath) {
  FileRead read;
  const int fd = ::open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    read.missing = errno == ENOENT;
    if (!read.missing) read.problem = std::strerror(errno);
    return read;
  }
  if (::fstat(fd, &read.info) != 0 || !S_ISREG(read.info.st_mode)) {
    read.problem = "not a regular file";
  } else if (static_cast<size_t>(read.info.st_size) > kMaxIniFileBytes) {
    read.problem = "larger than " + std::to_string(kMaxIniFileBytes) + " bytes";
  }
  char buffer[65536];
  while (read.problem.empty()) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) read.problem = std::strerror(errno);
    if (n <= 0) break;
    read.bytes.append(buffer, static_cast<size_t>(n));
    if (read.bytes.size() > kMaxIniFileBytes) read.problem = "grew while being read";
  }
  ::close(fd);
  if (!read.problem.empty()) read.bytes.clear();
  return read;
}

// The last file parsed, reused while the file is unchanged: a start reads its settings one
// key at a time.
struct ParsedCache {
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  timespec modified{};
  Profile profile;
};

bool Unchanged(const ParsedCache& cache, const std::string& path, const struct stat& info) {
  return cache.path == path && cache.device == info.st_dev && cache.inode == info.st_ino &&
         cache.size == info.st_size && cache.modified.tv_sec == info.st_mtim.tv_sec &&
         cache.modified.tv_nsec == info.st_mtim.tv_nsec;
}

// With FileLock held. An unreadable file reads as empty.
const Profile& ParsedFile(const std::string& nativePath) {
  static ParsedCache cache;
  struct stat info;
  if (::stat(nativePath.c_str(), &info) == 0 && Unchanged(cache, nativePath, info)) {
    return cache.profile;
  }
  FileRead read = ReadSettingsFile(nativePath);
  cache = {};
  cache.profile = ParseProfile(read.bytes);
  if (read.problem.empty() && !read.missing) {
    cache = {nativePath,        read.info.st_dev,  read.info.st_ino,
             read.info.st_size, read.info.st_mtim, std::move(cache.profile)};
  }
  return cache.profile;
}

// Where a write goes: the target of a symlink (the link stays a link).
std::string WriteTarget(const std::string& nativePath) {
  struct stat info;
  if (::lstat(nativePath.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return nativePath;
  char* resolved = ::realpath(nativePath.c_str(), nullptr);
  if (!resolved) return nativePath;
  std::string target(resolved);
  std::free(resolved);
  return target;
}

// A new file is written beside the old one and renamed over it, so a crash leaves either
// the old or the new settings, never half a file. The new file gets the old one's mode and
// owner.
bool ReplaceFile(const std::string& path, std::string_view bytes) {
  ReplaceOptions options;
  options.keepModeAndOwner = true;
  options.sync = true;
  return ReplaceByRenameNative(path, path + ".tmp" + std::to_string(::getpid()), bytes, options);
}

bool NativeFile(std::string_view file, std::string& nativePath) {
  return !file.empty() && GbkToUtf8Exact(file, nativePath);
}

}  // namespace

std::string IniRead(std::string_view file, std::string_view section, std::string_view key,
                    std::string_view defaultValue) {
  if (!StripIniNames(file, section, key)) return {};
  std::string nativePath;
  std::optional<std::string> value;
  if (NativeFile(file, nativePath)) {
    std::lock_guard hold(FileLock());
    value = LookUpValue(ParsedFile(nativePath), section, key);
  }
  std::string result = value ? std::move(*value) : StripQuotes(TrimDefault(defaultValue));
  if (result.size() >= kIniValueBufferLength) result.resize(kIniValueBufferLength - 1);
  return result;
}

bool IniWrite(std::string_view file, std::string_view section, std::string_view key,
              std::string_view value) {
  return IniWriteAll(file, section, {{std::string(key), std::string(value)}});
}

bool IniWriteAll(std::string_view file, std::string_view section, const IniValues& values) {
  std::string nativePath;
  if (!NativeFile(file, nativePath)) return false;
  std::lock_guard hold(FileLock());
  const std::string path = WriteTarget(nativePath);
  const FileRead old = ReadSettingsFile(path);
  if (!old.problem.empty()) return false;  // never replace what could not be read
  Profile profile = ParseProfile(old.bytes);
  bool changed = false, refused = false;
  for (const auto& [key, value] : values) {
    if (!IniWritable(section, key, value)) {
      refused = true;
      continue;
    }
    changed = SetValue(profile, section, key, value) || old.missing || changed;
  }
  return (!changed || ReplaceFile(path, SerializeProfile(profile))) && !refused;
}

std::string IniReadProblem(std::string_view file) {
  std::string nativePath;
  if (!NativeFile(file, nativePath)) return "its name cannot be written in GBK";
  return ReadSettingsFile(nativePath).problem;
}

}  // namespace qv
