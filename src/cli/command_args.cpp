#include "cli/command_args.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/text_encoding.h"

namespace qv::cli {
namespace {

// "-": operands come back in their place (code 1) whatever the environment says; ":": a
// missing value comes back as ':', not as '?'.
std::string ShortOptions(std::span<const ArgOption> options) {
  std::string letters = "-:";
  for (const ArgOption& o : options) {
    if (o.code >= kLongOnlyOption) continue;
    letters += static_cast<char>(o.code);
    if (o.takesValue) letters += ':';
  }
  return letters;
}

std::vector<option> LongOptions(std::span<const ArgOption> options) {
  std::vector<option> table;
  for (const ArgOption& o : options) {
    table.push_back({o.name, o.takesValue ? required_argument : no_argument, nullptr, o.code});
  }
  table.push_back({nullptr, 0, nullptr, 0});
  return table;
}

bool IsShortLetter(std::span<const ArgOption> options, int code) {
  for (const ArgOption& o : options) {
    if (o.code == code && code < kLongOnlyOption) return true;
  }
  return false;
}

// getopt_long has moved past the argument it complains of, except for an unknown letter inside
// a group ("-xv"): that one is named by its letter, as is a letter whose value is missing.
ArgMistake Mistake(int code, char* const argv[], std::span<const ArgOption> options) {
  const std::string scanned = optind > 0 ? argv[optind - 1] : "";
  const bool longForm = scanned.starts_with("--");
  if (code == ':') {
    return {ArgMistake::Kind::ValueMissing, longForm ? scanned : std::string("-") + char(optopt),
            optopt};
  }
  const bool unknownLetter =
      optopt > 0 && optopt < kLongOnlyOption && !IsShortLetter(options, optopt);
  return {ArgMistake::Kind::Unknown, unknownLetter ? std::string("-") + char(optopt) : scanned};
}

}  // namespace

std::string ReadArguments(int argc, char* const argv[], std::span<const ArgOption> options,
                          const ArgHandlers& handlers) {
  const std::string letters = ShortOptions(options);
  const std::vector<option> names = LongOptions(options);
  optind = 0;  // a fresh scan, also when called more than once
  opterr = 0;  // the handlers word every complaint
  int code;
  while ((code = getopt_long(argc, argv, letters.c_str(), names.data(), nullptr)) != -1) {
    std::string error;
    if (code == 1) {
      error = handlers.operand(optarg);
    } else if (code == '?' || code == ':') {
      error = handlers.mistake(Mistake(code, argv, options));
    } else {
      error = handlers.option(code, optarg);
    }
    if (!error.empty()) return error;
  }
  for (int i = optind; i < argc; ++i) {  // behind "--"
    if (std::string error = handlers.operand(argv[i]); !error.empty()) return error;
  }
  return {};
}

std::optional<std::string> GbkPath(std::string_view utf8) {
  std::string gbk = Utf8ToGbk(utf8);
  if (GbkToUtf8(gbk) != utf8) return std::nullopt;
  return gbk;
}

std::optional<int32_t> NumberIn(const char* text, long low, long high) {
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < low || value > high) {
    return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

std::optional<int32_t> ThresholdArg(const char* text) { return NumberIn(text, 1, 2147483647); }

}  // namespace qv::cli
