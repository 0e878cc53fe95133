/*
 * Implements the `gateways` command and the gateway pick for a session that has none.
 * RunGatewaysCommand reads -v and -h through ReadArguments, then prints GatewaysText over the
 * scanned adapters, followed by one line per IPv6 default router. Every adapter-derived string
 * goes through Shown, so control characters are made visible before the GBK text becomes UTF-8.
 * GatewayFromAdapters takes the adapter that FirstAdapterWithGateway picks, announces it on
 * standard error and returns its gateway, or returns empty when none is picked.
 */
#include "cli/commands/gateways_command.h"

#include <cstdio>
#include <sstream>
#include <string_view>

#include "cli/command_args.h"
#include "cli/visible_text.h"
#include "net/gateway_candidates.h"
#include "platform/text_encoding.h"

namespace qv::cli {

namespace {

constexpr int kUsageError = 2;

constexpr char kUsage[] =
    "Usage: quorvane gateways [-v]\n"
    "List the gateway candidates of this machine's network adapters, one per line, as\n"
    "[adapter]gateway; an adapter without a gateway shows 0.0.0.0. A session started with\n"
    "no gateway address, given or stored in ini.ini, uses the first gateway listed here.\n"
    "\n"
    "  -v, --verbose   also show each adapter's name, type, hardware address, first\n"
    "                  address and mask, DNS servers and DHCP setting\n"
    "  -h, --help      show this help and exit\n";

// Adapter names and descriptions come from drivers and users: a control character in one
// must not reach the terminal as a command.
std::string Shown(const std::string& gbk) { return GbkToUtf8(VisibleGbk(gbk)); }

// Writes "  key:" and adds the value only when it is non-empty, so an empty MAC prints as "  mac:"
// with no trailing space.
void Field(std::ostringstream& out, std::string_view key, const std::string& gbkValue) {
  out << "  " << key << ":";
  if (!gbkValue.empty()) out << " " << Shown(gbkValue);
  out << "\n";
}

void Details(std::ostringstream& out, const AdapterInfo& a) {
  Field(out, "name", a.name);
  Field(out, "friendly name", a.friendlyName);
  Field(out, "type", std::to_string(a.type) + " " + a.typeText);
  Field(out, "mac", a.mac);
  // The joined text always contains " mask ", so this line always carries a value, even when the
  // address and mask are both empty.
  Field(out, "ip", a.ip + " mask " + a.mask);
  // dns2 is added only when present; if dns1 is empty as well, the line is bare "  dns:".
  Field(out, "dns", a.dns2.empty() ? a.dns1 : a.dns1 + " " + a.dns2);
  Field(out, "dhcp", a.dhcpEnabled ? "yes" : "no");
}

}  // namespace

std::string GatewaysText(const std::vector<AdapterInfo>& adapters, bool verbose) {
  std::ostringstream out;
  for (const AdapterInfo& adapter : adapters) {
    out << Shown(GatewayCandidateItem(adapter)) << "\n";
    if (verbose) Details(out, adapter);
  }
  return out.str();
}

int RunGatewaysCommand(int argc, char* argv[]) {
  // Neither option takes a value, so the handler ignores the value, and any code other than 'v'
  // must be 'h'.
  static constexpr ArgOption kOptions[] = {{"verbose", 'v', false}, {"help", 'h', false}};
  bool verbose = false, help = false;
  const auto unrecognized = [](std::string_view typed) {
    return "unrecognized argument '" + std::string(typed) + "'";
  };
  // Operands and table mistakes get the same "unrecognized" text. ReadArguments stops at the first
  // error, so only the first bad argument is reported.
  const std::string error = ReadArguments(
      argc, argv, kOptions,
      {[&](int code, const char*) {
         (code == 'v' ? verbose : help) = true;
         return std::string();
       },
       unrecognized, [&](const ArgMistake& mistake) { return unrecognized(mistake.typed); }});
  if (!error.empty()) {
    std::fprintf(stderr,
                 "quorvane gateways: %s\n"
                 "Try 'quorvane gateways --help' for more information.\n",
                 VisibleUtf8(error).c_str());
    return kUsageError;
  }
  // Help is checked only after a clean parse, so `gateways -h extra` still exits 2.
  if (help) return std::fputs(kUsage, stdout), 0;
  std::fputs(GatewaysText(ScanAdapters(), verbose).c_str(), stdout);
  // The IPv6 default routers after the IPv4 list; their adapters' details are above.
  for (const Ipv6Gateway& router : ScanIpv6Gateways()) {
    std::fputs((Shown(GatewayCandidateItem(router)) + "\n").c_str(), stdout);
  }
  return 0;
}

std::string GatewayChoiceNotice(const AdapterInfo& chosen) {
  return "quorvane: no gateway given; using " + Shown(chosen.gateway) + " of [" +
         Shown(chosen.description) + "]";
}

std::string GatewayFromAdapters() {
  const std::optional<AdapterInfo> chosen = FirstAdapterWithGateway(ScanAdapters());
  // Nothing is written to standard error when no adapter was picked; the caller gets an empty
  // string.
  if (!chosen) return {};
  std::fprintf(stderr, "%s\n", GatewayChoiceNotice(*chosen).c_str());
  return chosen->gateway;
}

}  // namespace qv::cli
