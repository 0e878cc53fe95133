/*
 * Makes a per-test directory in the temp folder with a copy of the built program, and gives
 * byte-level file access inside it. The constructor removes any leftover tree of the same name
 * first; the destructor removes the tree recursively.
 */
#include "program_dir.h"

#include <windows.h>

#include <algorithm>
#include <atomic>

namespace qv::gui {
namespace {

// Unix paths of the build map to drive Z: under Wine.
std::string WindowsPath(std::string path) {
  // "/build/quorvane.exe" becomes "Z:\build\quorvane.exe"; a path with a drive letter only has its
  // slashes turned.
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

void RemoveTree(const std::string& dir) {
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    // Depth first, because RemoveDirectoryA removes only an empty directory; failures are ignored.
    do {
      const std::string name = entry.cFileName;
      if (name == "." || name == "..") continue;
      const std::string full = dir + "\\" + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(full);
      else
        DeleteFileA(full.c_str());
    } while (FindNextFileA(find, &entry));
    FindClose(find);
  }
  RemoveDirectoryA(dir.c_str());
}

}  // namespace

std::string BuiltProgramPath() {
  char fromEnvironment[MAX_PATH] = "";
  // A non-empty environment variable wins over the compiled-in path.
  if (GetEnvironmentVariableA("QV_PROGRAM_EXE", fromEnvironment, MAX_PATH) > 0)
    return WindowsPath(fromEnvironment);
  return WindowsPath(QV_PROGRAM_EXE);
}

ProgramDir::ProgramDir() {
  // The counter separates directories within one process, the process id across processes:
  // "qv-gui.4242.1", then ".2".
  static std::atomic<int> counter = 0;
  char temp[MAX_PATH] = "";
  GetTempPathA(MAX_PATH, temp);
  path_ = std::string(temp) + "qv-gui." + std::to_string(GetCurrentProcessId()) + "." +
          std::to_string(++counter);
  RemoveTree(path_);  // left over by an aborted run with the same process id
  // The copy is tried only if the directory was created; both must succeed.
  ready_ = CreateDirectoryA(path_.c_str(), nullptr) &&
           CopyFileA(BuiltProgramPath().c_str(), exePath().c_str(), FALSE);
}

ProgramDir::~ProgramDir() { RemoveTree(path_); }

bool ProgramDir::Write(const std::string& relative, const std::string& bytes) const {
  // CREATE_ALWAYS replaces an existing file, so Write never appends.
  HANDLE file = CreateFileA(Join(relative).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
      written == bytes.size();
  CloseHandle(file);
  return ok;
}

std::optional<std::string> ProgramDir::Read(const std::string& relative) const {
  // Shared access: the program keeps its session files open for writing.
  HANDLE file = CreateFileA(Join(relative).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

bool ProgramDir::Exists(const std::string& relative) const {
  return GetFileAttributesA(Join(relative).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> ProgramDir::List(const std::string& relative) const {
  std::vector<std::string> names;
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((Join(relative) + "\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = entry.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  // A missing sub-directory gives an empty list; the order is by GBK bytes.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace qv::gui
