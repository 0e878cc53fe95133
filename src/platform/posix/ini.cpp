#include "platform/ini.h"

#include <fcntl.h>
#include <unistd.h>

#include <mutex>

#include "platform/fs.h"
#include "platform/ini_args.h"
#include "platform/posix/profile.h"
#include "platform/text_encoding.h"

namespace qv {
namespace {

// Serialises the read-modify-write of every settings file of the process.
std::mutex& WriteLock() {
  static std::mutex lock;
  return lock;
}

// The profile calls strip trailing blanks from the default but always keep its first byte.
std::string_view TrimDefault(std::string_view text) {
  while (text.size() > 1 && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// A new file is written beside the old one and renamed over it, so a crash leaves either
// the old or the new settings, never half a file.
bool ReplaceFile(const std::string& nativePath, std::string_view bytes) {
  std::string temporary = nativePath + ".tmp" + std::to_string(::getpid());
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = true;
  for (size_t done = 0; ok && done < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temporary.c_str(), nativePath.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

}  // namespace

std::string IniRead(std::string_view file, std::string_view section, std::string_view key,
                    std::string_view defaultValue) {
  if (!StripIniNames(file, section, key)) return {};
  std::optional<std::string> value = LookUpValue(ParseProfile(ReadWholeFile(file)), section, key);
  std::string result = value ? std::move(*value) : StripQuotes(TrimDefault(defaultValue));
  if (result.size() >= kIniValueBufferLength) result.resize(kIniValueBufferLength - 1);
  return result;
}

bool IniWrite(std::string_view file, std::string_view section, std::string_view key,
              std::string_view value) {
  std::string nativePath;
  if (file.empty() || !GbkToUtf8Exact(file, nativePath)) return false;
  std::lock_guard<std::mutex> hold(WriteLock());
  Profile profile = ParseProfile(ReadWholeFile(file));
  if (!SetValue(profile, section, key, value) && FileExists(file)) return true;
  return ReplaceFile(nativePath, SerializeProfile(profile));
}

}  // namespace qv
