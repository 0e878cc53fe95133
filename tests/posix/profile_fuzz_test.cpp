// The settings-file parser over generated files: a bounded, seeded loop (the same inputs on
// every run), checking what must hold for any file.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/posix/profile.h"

namespace qv {
namespace {

// Pieces that matter to the parser, glued together at random.
std::string GeneratedFile(std::mt19937& random) {
  static const char* const kPieces[] = {"[",    "]",          "=",        "\r",  "\n",
                                        "\r\n", " ",          "\t",       ";",   "a",
                                        "B",    "pingtest",   "\"",       "'",   "\xEF\xBB\xBF",
                                        "\x1A", "" /* NUL */, "\xCD\xE2", "key", "[pingtest]\r\n"};
  std::uniform_int_distribution<size_t> length(0, 40), piece(0, std::size(kPieces) - 1);
  std::string file;
  for (size_t n = length(random); n > 0; --n) {
    const size_t at = piece(random);
    file += at == 16 ? std::string(1, '\0') : std::string(kPieces[at]);
  }
  return file;
}

TEST(ProfileFuzz, WritingThenReadingAlwaysAgrees) {
  std::mt19937 random(12345);
  for (int round = 0; round < 20000; ++round) {
    const std::string file = GeneratedFile(random);
    SCOPED_TRACE(testing::PrintToString(file));
    Profile profile = ParseProfile(file);
    // Written out, every line ends in CR LF, and reading that back gives the same lines.
    const std::string written = SerializeProfile(profile);
    ASSERT_EQ(SerializeProfile(ParseProfile(written)), written);
    ASSERT_EQ(LookUpValue(ParseProfile(written), "pingtest", "key"),
              LookUpValue(profile, "pingtest", "key"));
    // A value set is the value read, and only one line is added or changed.
    const std::string value = "v" + std::to_string(round);
    const size_t lines = profile.size();
    SetValue(profile, "pingtest", "key", value);
    ASSERT_LE(profile.size(), lines + 2);  // the key, and the section when it was missing
    ASSERT_EQ(LookUpValue(profile, "pingtest", "key"), value);
    ASSERT_EQ(LookUpValue(ParseProfile(SerializeProfile(profile)), "pingtest", "key"), value);
  }
}

}  // namespace
}  // namespace qv
