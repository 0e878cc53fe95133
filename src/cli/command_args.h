// One way to read a command line, for the session and for every command: getopt_long over a
// table of options, with the values and operands handed to the caller in the order given.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qv::cli {

// Codes of options that have no short letter start here.
inline constexpr int kLongOnlyOption = 256;

struct ArgOption {
  const char* name;  // the long name, without "--"
  int code;          // the short letter, or kLongOnlyOption and up for a long name only
  bool takesValue;
};

// An argument that does not fit the table, as it was typed.
struct ArgMistake {
  enum class Kind { Unknown, ValueMissing };
  Kind kind;
  std::string typed;  // "--bogus", "-x", "--count"
  int code = 0;       // ValueMissing: the option's code
};

// Each returns the error text (UTF-8; the caller shows it), or the empty text to go on.
struct ArgHandlers {
  std::function<std::string(int code, const char* value)> option;  // value nullptr: no value
  std::function<std::string(const char* text)> operand;
  std::function<std::string(const ArgMistake& mistake)> mistake;
};

// Reads argv[1] on, in order: options anywhere (long ones also as --name=value and shortened
// while unambiguous, short ones grouped as -vs64), every other argument an operand, every
// argument behind "--" an operand. Returns the first error text, or empty when all were
// taken. The order does not depend on POSIXLY_CORRECT.
std::string ReadArguments(int argc, char* const argv[], std::span<const ArgOption> options,
                          const ArgHandlers& handlers);

// A path from the command line (UTF-8) as the program keeps it (GBK), or nothing when GBK
// cannot write the name: the program would then name another file.
std::optional<std::string> GbkPath(std::string_view utf8);

// A whole decimal number within [low, high], or nothing.
std::optional<int32_t> NumberIn(const char* text, long low, long high);

// --threshold of a session and of `report`: milliseconds, 1 to 2^31-1, any value a stored
// threshold can have.
std::optional<int32_t> ThresholdArg(const char* text);

}  // namespace qv::cli
