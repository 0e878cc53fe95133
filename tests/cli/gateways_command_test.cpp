/*
 * Checks the gateways command's text output. GatewaysText lists each adapter as its description in
 * brackets followed by its gateway, one per line; with verbose set, it adds indented fields under
 * each line. GatewayChoiceNotice names the gateway picked when none was given, and which adapter
 * it came from. Control characters in adapter strings come out in caret form. The last test starts
 * the built binary as a child process, with its stdout and stderr sent to files in a temporary
 * directory, to check help and argument errors.
 */
#include "cli/commands/gateways_command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace qv::cli {
namespace {

std::vector<AdapterInfo> TwoAdapters() {
  AdapterInfo wired;
  wired.name = "eth0";
  wired.description = "有线";  // GBK in the record, UTF-8 on the terminal
  wired.type = 6;
  wired.typeText = "ETHERNET";
  wired.mac = "02-00-C6-12-00-02";
  wired.ip = "192.0.2.2";
  wired.mask = "255.255.255.0";
  wired.gateway = "192.0.2.1";
  wired.dns1 = "127.0.0.1";
  wired.dns2 = "192.0.2.53";
  AdapterInfo side = wired;
  // The chained assignment gives the copy one string as both name and description, so its
  // bracketed label and its name line match.
  side.name = side.description = "side0";
  side.friendlyName = "Side";
  side.gateway = "0.0.0.0";
  side.dns2.clear();
  side.dhcpEnabled = true;
  return {wired, side};
}

TEST(GatewaysCommand, OneCandidatePerLine) {
  EXPECT_EQ(GatewaysText(TwoAdapters(), false),
            "[\xE6\x9C\x89\xE7\xBA\xBF]192.0.2.1\n[side0]0.0.0.0\n");
  // An empty adapter list gives empty text, verbose or not.
  EXPECT_EQ(GatewaysText({}, true), "");
}

// An empty friendly name leaves the label with no trailing space. An empty second DNS server drops
// out of the dns line instead of leaving a gap.
TEST(GatewaysCommand, VerboseShowsEveryField) {
  EXPECT_EQ(GatewaysText(TwoAdapters(), true),
            "[\xE6\x9C\x89\xE7\xBA\xBF]192.0.2.1\n"
            "  name: eth0\n"
            "  friendly name:\n"
            "  type: 6 ETHERNET\n"
            "  mac: 02-00-C6-12-00-02\n"
            "  ip: 192.0.2.2 mask 255.255.255.0\n"
            "  dns: 127.0.0.1 192.0.2.53\n"
            "  dhcp: no\n"
            "[side0]0.0.0.0\n"
            "  name: side0\n"
            "  friendly name: Side\n"
            "  type: 6 ETHERNET\n"
            "  mac: 02-00-C6-12-00-02\n"
            "  ip: 192.0.2.2 mask 255.255.255.0\n"
            "  dns: 127.0.0.1\n"
            "  dhcp: yes\n");
}

TEST(GatewaysCommand, NoticeNamesGatewayAndAdapter) {
  EXPECT_EQ(GatewayChoiceNotice(TwoAdapters()[0]),
            "quorvane: no gateway given; using 192.0.2.1 of [\xE6\x9C\x89\xE7\xBA\xBF]");
}

// A driver-given name with a terminal title sequence in it, or a bell: shown, not obeyed.
TEST(GatewaysCommand, ControlCharactersInAdapterTextsAreMadeVisible) {
  AdapterInfo planted = TwoAdapters()[0];
  // The escape must come out as ^[ and the bell as ^G.
  planted.description = "nic\x1b]0;owned\x07";
  planted.name =
      "eth\x9b"
      "0";
  EXPECT_EQ(GatewaysText({planted}, false), "[nic^[]0;owned^G]192.0.2.1\n");
  // For the name holding the other control byte, the verbose output is checked only for the start
  // of its name line and for no ESC byte anywhere.
  EXPECT_NE(GatewaysText({planted}, true).find("  name: eth"), std::string::npos);
  EXPECT_EQ(GatewaysText({planted}, true).find('\x1b'), std::string::npos);
  EXPECT_EQ(GatewayChoiceNotice(planted),
            "quorvane: no gateway given; using 192.0.2.1 of [nic^[]0;owned^G]");
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The scan itself runs in the lab test (tests/integration/adapters_lab.sh); these need none.
TEST(GatewaysCommand, HelpAndABadArgument) {
  test::TempDir dir;
  const std::string out = dir.Join("out"), err = dir.Join("err");
  test::ChildProcess help({QV_BINARY, "gateways", "--help"}, out, err);
  EXPECT_EQ(help.wait(std::chrono::seconds(10)), 0);
  // rfind with position 0 can match only at the start, so this checks that stdout begins with the
  // usage line.
  EXPECT_EQ(Slurp(out).rfind("Usage: quorvane gateways [-v]\n", 0), 0u);
  // The argument is echoed with its control characters shown, never obeyed.
  const std::pair<const char*, const char*> table[] = {{"-x", "-x"}, {"\x1b[2J", "^[[2J"}};
  // Each bad argument must exit with status 2, leave stdout empty and print the two-line complaint
  // on stderr.
  for (const auto& [arg, shown] : table) {
    test::ChildProcess bad({QV_BINARY, "gateways", arg}, out, err);
    EXPECT_EQ(bad.wait(std::chrono::seconds(10)), 2);
    EXPECT_EQ(Slurp(out), "");
    EXPECT_EQ(Slurp(err), std::string("quorvane gateways: unrecognized argument '") + shown +
                              "'\nTry 'quorvane gateways --help' for more information.\n");
  }
}

}  // namespace
}  // namespace qv::cli
