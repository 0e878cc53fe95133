// Where the tests find the fake speed test program (tests/support/fake_speedtest.cpp): it is
// built into the tests' top build directory, one level above every test program.
#pragma once

#include <string>
#include <string_view>

#include "platform/fs.h"

namespace qv::test {

inline std::string FakeProgramPath() {
  return JoinPath(JoinPath(ProgramDirectory(), ".."), QV_FAKE_PROGRAM_NAME);
}

// A path in double quotes, as a command line word.
inline std::string Quoted(std::string_view path) {
  std::string word = "\"";
  return word.append(path).append("\"");
}

}  // namespace qv::test
