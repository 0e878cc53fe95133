/*
 * Tests ReadArguments by running it over a fixed option table with handlers that write a
 * transcript of what they were given, then comparing that one string for options, operands and
 * mistakes. Read builds a null-terminated argv like the one main receives. The GbkPath, NumberIn
 * and ThresholdArg helpers are tested after it.
 */
#include "cli/command_args.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace qv::cli {
namespace {

// Options with no letter get codes from kLongOnlyOption upward, and the transcript shows them as
// offsets 0, 1 and 2.
constexpr int kLongOnly = kLongOnlyOption;
// Each entry is a long name, its code (the letter for short options) and whether it takes a value;
// log is a prefix of logdir, so the table can show ambiguity.
const ArgOption kTable[] = {{"size", 's', true},
                            {"verbose", 'v', false},
                            {"threshold", kLongOnly, true},
                            {"log", kLongOnly + 1, false},
                            {"logdir", kLongOnly + 2, true}};

// What the handlers were given, in order; an operand "stop" ends the reading.
std::string Read(std::vector<std::string> args) {
  // The program name goes first, as argv[0].
  args.insert(args.begin(), "command");
  std::vector<char*> argv;
  // argv points into the strings of args, so args must outlive the call; the trailing null matches
  // the argv that main receives.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string seen;
  const std::string error = ReadArguments(
      static_cast<int>(args.size()), argv.data(), kTable,
      {[&seen](int code, const char* value) {
         // Records the letter or long-only offset, plus "=value" when a value was given, so
         // --size=65 becomes "s=65 ".
         seen +=
             (code < kLongOnly ? std::string(1, char(code)) : std::to_string(code - kLongOnly)) +
             (value ? "=" + std::string(value) : std::string()) + " ";
         return std::string();
       },
       [&seen](const char* text) {
         // A non-empty return is an error that ends the reading, which the cases use to show that
         // nothing after it is read.
         if (std::string(text) == "stop") return std::string("stopped");
         seen += "[" + std::string(text) + "] ";
         return std::string();
       },
       [](const ArgMistake& m) {
         // A mistake prints as unknown or missing, then the argument as typed, and for a missing
         // value the option's code; -s shows 115, the value of its letter.
         return (m.kind == ArgMistake::Kind::Unknown ? "unknown " : "missing ") + m.typed +
                (m.kind == ArgMistake::Kind::ValueMissing ? " code " + std::to_string(m.code)
                                                          : std::string());
       }});
  // The transcript, then "! " and the error if the reading stopped on one.
  return seen + (error.empty() ? "" : "! " + error);
}

TEST(ReadArguments, OptionsAndOperandsInTheOrderGiven) {
  // Bundled letters share one argument, and the last of them may take the next argument as its
  // value (-vs 67); after "--" everything is an operand, including a later "--".
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, ""},
      {{"a", "-s", "64", "b", "--verbose"}, "[a] s=64 [b] v "},
      {{"-s64", "--size=65", "--size", "66", "-vs", "67"}, "s=64 s=65 s=66 v s=67 "},
      {{"--threshold", "-5", "--threshold="}, "0=-5 0= "},  // a value may look like an option
      {{"--thr", "9", "--verb"}, "0=9 v "},                 // shortened while unambiguous
      {{"--log", "--logdir", "d"}, "1 2=d "},               // an exact name is never ambiguous
      {{"-", "a"}, "[-] [a] "},
      {{"a", "--", "-s", "--verbose", "--"}, "[a] [-s] [--verbose] [--] "},
      {{"a", "stop", "-x"}, "[a] ! stopped"},  // the first error ends the reading
  };
  for (const auto& [args, seen] : cases)
    EXPECT_EQ(Read(args), seen) << testing::PrintToString(args);
}

TEST(ReadArguments, MistakesNameTheArgumentAsTyped) {
  // Each case shows what was handled before the mistake: in -vx the v is recorded before x fails,
  // and a flag given "=value" is unknown rather than ignored.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--bogus"}, "! unknown --bogus"},
      {{"--bogus=1"}, "! unknown --bogus=1"},
      {{"-x"}, "! unknown -x"},
      {{"-vx"}, "v ! unknown -x"},
      {{"a", "-xv"}, "[a] ! unknown -x"},  // the letter, not the argument before it
      {{"--verbose=1"}, "! unknown --verbose=1"},
      {{"--log=1"}, "! unknown --log=1"},
      {{"--lo"}, "! unknown --lo"},  // ambiguous: --log or --logdir
      {{"--size"}, "! missing --size code 115"},
      {{"a", "-s"}, "[a] ! missing -s code 115"},
      {{"-vs"}, "v ! missing -s code 115"},
      {{"--threshold"}, "! missing --threshold code 256"},
      {{"--thr"}, "! missing --thr code 256"},
  };
  for (const auto& [args, seen] : cases)
    EXPECT_EQ(Read(args), seen) << testing::PrintToString(args);
}

// With POSIXLY_CORRECT set getopt would stop at the first operand; the order stays the same.
TEST(ReadArguments, TheEnvironmentDoesNotChangeTheOrder) {
  // The variable is set only around this one run and removed afterwards, so later tests see the
  // usual environment.
  setenv("POSIXLY_CORRECT", "1", 1);
  const std::string seen = Read({"a", "-s", "64", "b"});
  unsetenv("POSIXLY_CORRECT");
  EXPECT_EQ(seen, "[a] s=64 [b] ");
}

// nullopt means the path cannot be given in GBK, either because a character has no GBK form or
// because the input is not valid UTF-8; an empty path stays empty.
TEST(ReadArguments, AGbkPathOrNone) {
  EXPECT_EQ(GbkPath("/tmp/q"), "/tmp/q");
  EXPECT_EQ(GbkPath(""), "");
  EXPECT_EQ(GbkPath("/tmp/\xE5\xA4\x96\xE7\xBD\x91"), "/tmp/外网");  // UTF-8 in, GBK out
  EXPECT_EQ(GbkPath("/tmp/\xF0\x9F\x98\x80"), std::nullopt);         // no GBK for it
  EXPECT_EQ(GbkPath("/tmp/\xFF"), std::nullopt);                     // not UTF-8
}

// NumberIn's bounds are inclusive; ThresholdArg takes whole positive numbers up to 2147483647 and
// refuses empty text, spaces, trailing text, zero, negatives and overflow.
TEST(ReadArguments, NumbersAndTheThreshold) {
  EXPECT_EQ(NumberIn("5", 1, 5), 5);
  EXPECT_EQ(NumberIn("6", 1, 5), std::nullopt);
  EXPECT_EQ(NumberIn("0", 1, 5), std::nullopt);
  for (const char* bad : {"", "3x", " ", "0", "-1", "2147483648", "99999999999999999999"}) {
    EXPECT_EQ(ThresholdArg(bad), std::nullopt) << bad;
  }
  EXPECT_EQ(ThresholdArg("1"), 1);
  EXPECT_EQ(ThresholdArg("5001"), 5001);
  EXPECT_EQ(ThresholdArg("2147483647"), 2147483647);
}

}  // namespace
}  // namespace qv::cli
