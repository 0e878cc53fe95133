// Prints what ScanAdapters finds, one adapter per line, so that the lab test can hold the
// Linux scan and the Windows scan (under Wine) to the same expected lines:
//   [description]gateway ip=IP mask=MASK mac=MAC type=N TEXT dns=DNS1,DNS2 | name=NAME
//   friendly=FRIENDLY dhcp=0|1
// Everything before " | " is the same on both systems for the same interfaces; the rest is
// named differently by each. Then one line per IPv6 default router:
//   ipv6 [description]router
#include <cstdio>

#include "net/gateway_candidates.h"
#include "platform/adapters.h"

int main() {
  for (const qv::AdapterInfo& a : qv::ScanAdapters()) {
    std::printf("%s ip=%s mask=%s mac=%s type=%d %s dns=%s,%s | name=%s friendly=%s dhcp=%d\n",
                qv::GatewayCandidateItem(a).c_str(), a.ip.c_str(), a.mask.c_str(), a.mac.c_str(),
                static_cast<int>(a.type), a.typeText.c_str(), a.dns1.c_str(), a.dns2.c_str(),
                a.name.c_str(), a.friendlyName.c_str(), a.dhcpEnabled ? 1 : 0);
  }
  for (const qv::Ipv6Gateway& router : qv::ScanIpv6Gateways()) {
    std::printf("ipv6 %s\n", qv::GatewayCandidateItem(router).c_str());
  }
  return 0;
}
