// Targets that cannot be probed here are refused before a session starts, with the reason.
#include "core/target_check.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(CheckTarget, EachProblemByFamilyAndSystem) {
  struct Case {
    const char* address;
    FamilyChoice family;
    bool ipv6Works;
    TargetProblem problem;
  };
  // Each row gives an address, a family choice, whether the IPv6 probe reports no problem, and the
  // expected result. Spaces around an address are ignored, an IPv4 literal under Ipv6Only is the
  // wrong family, and a host name under Ipv6Only depends on whether IPv6 works.
  const Case table[] = {
      {"192.168.1.1", FamilyChoice::Ipv4First, false, TargetProblem::None},
      {"www.example.test", FamilyChoice::Ipv4First, false, TargetProblem::None},
      {"fd77::1", FamilyChoice::Ipv4First, true, TargetProblem::None},
      {" fd77::1 ", FamilyChoice::Ipv4First, true, TargetProblem::None},
      {"fd77::1", FamilyChoice::Ipv6Only, true, TargetProblem::None},
      {"fd77::1", FamilyChoice::Ipv4First, false, TargetProblem::Ipv6Unavailable},
      {"host.test", FamilyChoice::Ipv6Only, false, TargetProblem::Ipv6Unavailable},
      {"host.test", FamilyChoice::Ipv6Only, true, TargetProblem::None},
      {"fd77::1", FamilyChoice::Ipv4Only, true, TargetProblem::WrongFamily},
      {"10.0.0.1", FamilyChoice::Ipv6Only, true, TargetProblem::WrongFamily},
      {"fe80::1%qvnosuch9", FamilyChoice::Ipv4First, true, TargetProblem::UnknownZone},
      {"", FamilyChoice::Ipv6Only, false, TargetProblem::None},  // refused elsewhere
  };
  for (const Case& c : table) {
    int asked = 0;
    // The probe returns an empty string when IPv6 works and a reason otherwise; per the table
    // rows, any reason makes an IPv6 target Ipv6Unavailable.
    const auto ipv6Problem = [&] {
      ++asked;
      return std::string(c.ipv6Works ? "" : "no IPv6");
    };
    EXPECT_EQ(CheckTarget(c.address, c.family, ipv6Problem), c.problem) << c.address;
  }
}

// Even though this probe reports IPv6 as unusable, an IPv4 literal and a host name under Ipv4First
// both pass, and the probe is never called.
TEST(CheckTarget, AnIpv4TargetNeverAsksAboutIpv6) {
  int asked = 0;
  const auto ipv6Problem = [&] { return ++asked, std::string("no IPv6"); };
  EXPECT_EQ(CheckTarget("198.18.0.1", FamilyChoice::Ipv4First, ipv6Problem), TargetProblem::None);
  EXPECT_EQ(CheckTarget("gw.lab", FamilyChoice::Ipv4First, ipv6Problem), TargetProblem::None);
  EXPECT_EQ(asked, 0);
}

// None gives empty text, and the IPv6 text names no address. The zone and family texts quote the
// address whole, including the part after "%".
TEST(TargetProblemText, NamesTheAddress) {
  EXPECT_EQ(TargetProblemText(TargetProblem::None, "fd77::1"), "");
  EXPECT_EQ(TargetProblemText(TargetProblem::Ipv6Unavailable, "fd77::1"),
            "此系统上IPv6不可用，无法测试IPv6地址。");
  EXPECT_EQ(TargetProblemText(TargetProblem::UnknownZone, "fe80::1%eth9"),
            "地址“fe80::1%eth9”中“%”后的网卡不存在，无法测试。");
  EXPECT_EQ(TargetProblemText(TargetProblem::WrongFamily, "fd77::1"),
            "地址“fd77::1”与所选的IP版本（-4、-6 或 ip_version）不符，无法测试。");
}

}  // namespace
}  // namespace qv
