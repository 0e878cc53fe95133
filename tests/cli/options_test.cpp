/*
 * Checks ParseOptions on argument lists built in code. It covers every option and its stored
 * value, the defaults, the route-watch switch, the exact error text for each kind of bad input,
 * and the all and none keywords of --record.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::cli {
namespace {

// Prepends a program name and builds a null-terminated argv of pointers into args. The by-value
// parameter keeps those strings alive until ParseOptions returns.
ParsedOptions Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "quorvane");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return ParseOptions(static_cast<int>(args.size()), argv.data());
}

TEST(ParseOptions, TakesEveryOption) {
  // Short and long forms, a value attached with =, and a non-ASCII outer host are mixed in one
  // command line.
  const ParsedOptions p =
      Parse({"--dir", "/tmp/q", "-g", "192.168.1.1", "--outer=\xE5\xA4\x96\xE7\xBD\x91.test", "-c",
             "5", "--no-log", "--record", "gateway-ping,outer-timeout", "--threshold", "300",
             "--ignore", "2", "--size", "64", "--plain"});
  ASSERT_EQ(p.error, "");
  const Options& o = p.options;
  EXPECT_EQ(o.directory, "/tmp/q");
  EXPECT_EQ(o.gateway, "192.168.1.1");
  EXPECT_EQ(o.outer, "外网.test");  // UTF-8 (escaped above) on the command line, GBK inside
  EXPECT_EQ(o.count, 5);
  EXPECT_EQ(o.logging, false);
  // The array follows the order gateway-ping, gateway-timeout, outer-ping, outer-timeout, so
  // gateway-ping,outer-timeout sets the first and fourth entries.
  EXPECT_EQ(o.record, (std::array<bool, 4>{true, false, false, true}));
  EXPECT_EQ(o.thresholdMs, 300);
  EXPECT_EQ(o.ignoreCount, 2);
  EXPECT_EQ(o.packetSize, 64);
  EXPECT_TRUE(o.plain);
}

TEST(ParseOptions, DefaultsLeaveTheSettingsFileInCharge) {
  // With no arguments the directory is the current one, count is 0, and gateway, outer, logging
  // and record all test false.
  const ParsedOptions p = Parse({});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.directory, ".");
  EXPECT_FALSE(p.options.gateway || p.options.outer || p.options.logging || p.options.record);
  EXPECT_EQ(p.options.count, 0);
}

TEST(ParseOptions, RouteWatchSwitch) {
  struct Case {
    std::vector<std::string> args;
    std::optional<bool> routeWatch;
  };
  const std::vector<Case> table{
      {{}, std::nullopt},
      {{"--no-route-watch"}, false},
      {{"--route-watch"}, true},
      {{"--no-route-watch", "--route-watch"}, true},  // the last one counts
  };
  for (const Case& c : table) {
    const ParsedOptions p = Parse(c.args);
    ASSERT_EQ(p.error, "");
    // The argument count tells which row failed.
    EXPECT_EQ(p.options.routeWatch, c.routeWatch) << c.args.size();
  }
}

TEST(ParseOptions, NamesWhatIsWrong) {
  // The allowed ranges are: --count a whole number from 1, so both 0 and 3x fail; --ignore 0 to 3;
  // --size 32 to 1024; --threshold 1 or more. --record rejects a list containing any unknown name.
  // Gateway and outer values are refused for any control character, including CR, LF, tab and the
  // C1 line break. --dir is refused for a name GBK cannot write.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--bogus"}, "unrecognized option '--bogus'"},
      {{"-x"}, "unrecognized option '-x'"},
      {{"--count"}, "option '--count' requires an argument"},
      {{"--count", "0"}, "invalid value '0' for --count: a whole number of probes, 1 or more"},
      {{"--count", "3x"}, "invalid value '3x' for --count: a whole number of probes, 1 or more"},
      {{"--ignore", "4"}, "invalid value '4' for --ignore: 0, 1, 2 or 3"},
      {{"--size", "31"}, "invalid value '31' for --size: bytes from 32 to 1024"},
      {{"--threshold", "-5"},
       "invalid value '-5' for --threshold: a whole number of milliseconds, 1 or more"},
      {{"--record", "gateway-ping,sideways"},
       "invalid value 'gateway-ping,sideways' for --record: a comma list of gateway-ping, "
       "gateway-timeout, outer-ping, outer-timeout, or all, or none"},
      {{"stray"}, "unexpected argument 'stray'"},
      {{"-g", "127.0.0.1\r\nlog=1"},
       "invalid value '127.0.0.1\r\nlog=1' for --gateway: an address without control characters"},
      {{"--gateway=10.0.0.1\n"},
       "invalid value '10.0.0.1\n' for --gateway: an address without control characters"},
      {{"-o", "far.test\tx"},
       "invalid value 'far.test\tx' for --outer: a host name or address without control "
       "characters"},
      {{"--outer",
        "\xC2\x85"
        "far.test"},  // U+0085, a C1 line break
       "invalid value '\xC2\x85"
       "far.test' for --outer: a host name or address without control "
       "characters"},
      {{"--dir", "/tmp/\xF0\x9F\x98\x80"},
       "invalid value '/tmp/\xF0\x9F\x98\x80' for --dir: a directory whose name GBK can write"},
  };
  // The first argument labels a failing row.
  for (const auto& [args, error] : cases) EXPECT_EQ(Parse(args).error, error) << args[0];
}

TEST(ParseOptions, RecordListKeywords) {
  // all sets every entry and none clears every entry.
  EXPECT_EQ(Parse({"--record", "all"}).options.record, (std::array<bool, 4>{1, 1, 1, 1}));
  EXPECT_EQ(Parse({"--record", "none"}).options.record, (std::array<bool, 4>{0, 0, 0, 0}));
}

}  // namespace
}  // namespace qv::cli
