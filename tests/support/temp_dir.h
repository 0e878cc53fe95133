// A fresh directory under the system's temporary directory for one test, removed with
// everything in it when the test ends.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/fs.h"

namespace qv::test {

class TempDir {
 public:
  TempDir() {
    std::random_device random;
    const std::string name = "qv-test-" + std::to_string(random()) + "-" + std::to_string(random());
    root_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directory(root_);
    path_ = root_.string();  // the system temporary directory has an ASCII name
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // As the program's byte strings hold it.
  const std::string& path() const { return path_; }
  std::string Join(std::string_view name) const { return JoinPath(path_, name); }
  // For the standard library's file functions.
  const std::filesystem::path& fsPath() const { return root_; }

 private:
  std::filesystem::path root_;
  std::string path_;
};

}  // namespace qv::test
