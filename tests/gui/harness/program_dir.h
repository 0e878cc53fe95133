// A temporary program directory: a copy of quorvane.exe in a fresh directory, where the
// program keeps ini.ini and its log directory. Removed with everything in it at the end.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qv::gui {

// Where the build put quorvane.exe (QV_PROGRAM_EXE at build time; the environment variable of
// the same name overrides it).
std::string BuiltProgramPath();

class ProgramDir {
 public:
  ProgramDir();  // empty directory with quorvane.exe copied into it
  ~ProgramDir();
  ProgramDir(const ProgramDir&) = delete;
  ProgramDir& operator=(const ProgramDir&) = delete;

  bool ready() const { return ready_; }
  const std::string& path() const { return path_; }
  std::string exePath() const { return Join("quorvane.exe"); }
  std::string Join(const std::string& relative) const { return path_ + "\\" + relative; }

  // Files relative to the directory, byte for byte (names and contents in GBK).
  bool Write(const std::string& relative, const std::string& bytes) const;
  std::optional<std::string> Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  // Names in a sub-directory, without "." and "..", sorted.
  std::vector<std::string> List(const std::string& relative) const;

 private:
  std::string path_;
  bool ready_ = false;
};

}  // namespace qv::gui
