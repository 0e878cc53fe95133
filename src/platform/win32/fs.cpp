#include "platform/fs.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "platform/wide_text.h"

namespace qv {
namespace {

HANDLE Native(const FileHandle& file) { return reinterpret_cast<HANDLE>(file.native()); }

bool WidePath(std::string_view path, std::wstring& wide) {
  return !path.empty() && GbkToWideExact(path, wide);
}

// WriteFile may take less than all on some devices; a finished line must reach the file whole.
bool WriteAllTo(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
    if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) {
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

HANDLE CreateForWriting(std::string_view path, DWORD share) {
  std::wstring wide;
  if (!WidePath(path, wide)) return INVALID_HANDLE_VALUE;
  // A link at the path is refused rather than followed.
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return INVALID_HANDLE_VALUE;
  }
  return ::CreateFileW(wide.c_str(), GENERIC_WRITE, share, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::string JoinPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path.push_back('\\');
  path.append(name);
  return path;
}

std::string ProgramDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  while (true) {
    DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  size_t separator = path.find_last_of(L'\\');
  path.resize(separator == std::wstring::npos ? 0 : separator);
  return WideToGbk(path);
}

// A directory search, as the program has always tested existence: it finds files and
// directories alike.
bool FileExists(std::string_view path) {
  std::wstring wide;
  if (!WidePath(path, wide)) return false;
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW(wide.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  ::FindClose(search);
  return true;
}

bool MakeDirectory(std::string_view path) {
  std::wstring wide;
  return WidePath(path, wide) && ::CreateDirectoryW(wide.c_str(), nullptr);
}

bool IsRealDirectory(std::string_view path) {
  std::wstring wide;
  if (!WidePath(path, wide)) return false;
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool RemoveFile(std::string_view path) {
  std::wstring wide;
  return WidePath(path, wide) && ::DeleteFileW(wide.c_str());
}

// Windows keeps no pipe or device under a file name of a folder: what is there is a file or a
// folder, a link to one or the other marked as a reparse point.
PathInfo InspectPath(std::string_view path) {
  PathInfo info;
  std::wstring wide;
  if (!WidePath(path, wide)) return info;
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return info;
  info.link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  info.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Directory : PathKind::RegularFile;
  return info;
}

FileHandle OpenRewrite(std::string_view path) {
  HANDLE handle = CreateForWriting(path, FILE_SHARE_READ | FILE_SHARE_WRITE);
  if (handle == INVALID_HANDLE_VALUE) return FileHandle();
  return FileHandle(reinterpret_cast<intptr_t>(handle));
}

// Whole or not at all: a write the disk cannot take is cut back to where it began, so the
// next line never runs into a torn one.
bool WriteText(FileHandle& file, std::string_view text) {
  if (!file) return false;
  LARGE_INTEGER start{}, zero{};
  const bool known = ::SetFilePointerEx(Native(file), zero, &start, FILE_CURRENT);
  if (WriteAllTo(Native(file), text)) return true;
  if (known && ::SetFilePointerEx(Native(file), start, nullptr, FILE_BEGIN)) {
    ::SetEndOfFile(Native(file));
  }
  return false;
}

bool ReplaceContent(FileHandle& file, std::string_view text) {
  if (!file) return false;
  LARGE_INTEGER zero{};
  if (!::SetFilePointerEx(Native(file), zero, nullptr, FILE_BEGIN)) return false;
  const bool written = WriteAllTo(Native(file), text);
  if (!written) {
    // Cut back to the end of the last whole line that reached the file.
    LARGE_INTEGER at{};
    ::SetFilePointerEx(Native(file), zero, &at, FILE_CURRENT);
    LARGE_INTEGER cut{};
    cut.QuadPart = static_cast<LONGLONG>(
        WholeLinesLength(text.substr(0, static_cast<size_t>(at.QuadPart)), "\r\n"));
    ::SetFilePointerEx(Native(file), cut, nullptr, FILE_BEGIN);
  }
  return ::SetEndOfFile(Native(file)) && written;
}

void CloseFile(FileHandle& file) {
  if (file) ::CloseHandle(reinterpret_cast<HANDLE>(file.release()));
}

bool WriteWholeFile(std::string_view path, std::string_view bytes) {
  HANDLE handle = CreateForWriting(path, 0);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool written = WriteAllTo(handle, bytes);
  return ::CloseHandle(handle) && written;
}

// Windows has no modes or owners to keep; MoveFileEx replaces the old file in one step.
bool ReplaceByRename(std::string_view path, std::string_view temporaryPath, std::string_view bytes,
                     const ReplaceOptions& options) {
  std::wstring wide, wideTemporary;
  if (!WidePath(path, wide) || !WidePath(temporaryPath, wideTemporary)) return false;
  ::DeleteFileW(wideTemporary.c_str());
  // CREATE_NEW fails on any existing name, a link included.
  HANDLE handle = ::CreateFileW(wideTemporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool ok = WriteAllTo(handle, bytes);
  if (options.sync) ok = ::FlushFileBuffers(handle) && ok;
  ok = ::CloseHandle(handle) && ok;
  if (ok) ok = ::MoveFileExW(wideTemporary.c_str(), wide.c_str(), MOVEFILE_REPLACE_EXISTING);
  if (!ok) ::DeleteFileW(wideTemporary.c_str());
  return ok;
}

FileHandle CreateNewFile(std::string_view path) {
  std::wstring wide;
  if (!WidePath(path, wide)) return {};
  // CREATE_NEW fails on any existing name, a link included.
  HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  return FileHandle(reinterpret_cast<intptr_t>(handle));
}

// FILE_FLAG_OPEN_REPARSE_POINT opens a link itself instead of what it points to, so that its
// attributes show it; a directory is not opened at all without FILE_FLAG_BACKUP_SEMANTICS.
FileHandle OpenForReading(std::string_view path, ReadRefusal* refusal) {
  ReadRefusal ignored;
  ReadRefusal& why = refusal != nullptr ? *refusal : ignored;
  std::wstring wide;
  why = ReadRefusal::Failed;
  if (!WidePath(path, wide)) return {};
  HANDLE handle =
      ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      why = ReadRefusal::Missing;
    } else if (attributes != INVALID_FILE_ATTRIBUTES) {
      why = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? ReadRefusal::Link
            : (attributes & FILE_ATTRIBUTE_DIRECTORY)   ? ReadRefusal::NotRegular
                                                        : ReadRefusal::Failed;
    }
    return {};
  }
  FileHandle file(reinterpret_cast<intptr_t>(handle));
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    why = ReadRefusal::NotRegular;
    return {};
  }
  if (!::GetFileInformationByHandle(handle, &info)) return {};
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    why = ReadRefusal::Link;
    return {};
  }
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    why = ReadRefusal::NotRegular;
    return {};
  }
  why = ReadRefusal::None;
  return file;
}

int64_t ReadSome(FileHandle& file, char* buffer, size_t length) {
  if (!file) return -1;
  DWORD n = 0;
  const DWORD chunk = length > 0x40000000 ? 0x40000000 : static_cast<DWORD>(length);
  if (!::ReadFile(Native(file), buffer, chunk, &n, nullptr)) return -1;
  return n;
}

namespace {

// Up to maxLength bytes from the handle's current place; empty after a read error.
std::string ReadUpTo(HANDLE handle, size_t maxLength) {
  std::string bytes;
  char buffer[65536];
  DWORD n = 0;
  while (bytes.size() < maxLength) {
    const DWORD wanted =
        static_cast<DWORD>(std::min<size_t>(sizeof buffer, maxLength - bytes.size()));
    if (!::ReadFile(handle, buffer, wanted, &n, nullptr)) return {};
    if (n == 0) break;
    bytes.append(buffer, n);
  }
  return bytes;
}

HANDLE OpenForReading(const std::wstring& wide) {
  return ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::string ReadWholeFile(std::string_view path) {
  std::wstring wide;
  if (!WidePath(path, wide)) return {};
  HANDLE handle = OpenForReading(wide);
  if (handle == INVALID_HANDLE_VALUE) return {};
  std::string bytes = ReadUpTo(handle, SIZE_MAX);
  ::CloseHandle(handle);
  return bytes;
}

// Windows opens no pipe by a plain file name; a file that is not a disk file is refused
// all the same (OpenForReading).
std::string ReadFileStart(std::string_view path, size_t maxLength) {
  FileHandle file = OpenForReading(path);
  return file ? ReadUpTo(Native(file), maxLength) : std::string();
}

}  // namespace qv
