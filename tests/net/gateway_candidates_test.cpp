/*
 * Builds and checks the gateway choices from scanned adapters. GatewayCandidateItems turns each
 * adapter into a "[description]gateway" item in the order given, then adds one item per IPv6
 * router. HasGateway and FirstAdapterWithGateway decide which adapter really has a gateway to use.
 * Adapters are made by test::Adapter from a description and a gateway text.
 */
#include "net/gateway_candidates.h"

#include <gtest/gtest.h>

#include "support/adapters.h"

namespace qv {
namespace {

using test::Adapter;

// Every adapter gives an item whether or not it has a gateway, so there are as many items as
// adapters. The description goes between the brackets as it stands, so an empty one gives "[]".
TEST(GatewayCandidates, OneItemPerAdapterInScanOrder) {
  const std::vector<AdapterInfo> adapters = {
      Adapter("Realtek PCIe GbE Family Controller", "192.168.1.1"),
      Adapter("无线网卡", "0.0.0.0"),  // no gateway: the item ends in what the system reports
      Adapter("a]b", "10.0.0.1"),      // not escaped: the first "]" is inside the description
      Adapter("", ""),
  };
  const std::vector<std::string> expected = {
      "[Realtek PCIe GbE Family Controller]192.168.1.1",
      "[无线网卡]0.0.0.0",
      "[a]b]10.0.0.1",
      "[]",
  };
  EXPECT_EQ(GatewayCandidateItems(adapters), expected);
  // An empty adapter list gives an empty list, not a placeholder item.
  EXPECT_TRUE(GatewayCandidateItems({}).empty());
}

TEST(GatewayCandidates, Ipv6RoutersComeAfterTheIpv4Items) {
  const AdapterInfo a = Adapter("Realtek PCIe GbE", "192.168.1.1");
  const AdapterInfo b = Adapter("Wi-Fi", "0.0.0.0");
  // An IPv6 router keeps its zone suffix, such as "%12", in the item text.
  const std::vector<Ipv6Gateway> routers = {{"Realtek PCIe GbE", "fe80::1%12"},
                                            {"Wi-Fi", "fd77:1234:5678:9abc:def0:1122:3344:5566"}};
  const std::vector<std::string> expected = {
      "[Realtek PCIe GbE]192.168.1.1", "[Wi-Fi]0.0.0.0", "[Realtek PCIe GbE]fe80::1%12",
      "[Wi-Fi]fd77:1234:5678:9abc:def0:1122:3344:5566"};
  EXPECT_EQ(GatewayCandidateItems({a, b}, routers), expected);
  // An empty router list adds nothing: the result equals the call made without routers.
  EXPECT_EQ(GatewayCandidateItems({a, b}, {}), GatewayCandidateItems({a, b}));
}

TEST(GatewayCandidates, GatewayMeansNeitherEmptyNorZero) {
  EXPECT_TRUE(HasGateway(Adapter("x", "10.0.0.1")));
  EXPECT_FALSE(HasGateway(Adapter("x", "0.0.0.0")));
  EXPECT_FALSE(HasGateway(Adapter("x", "")));
  // A lone space also counts as no gateway, so the check looks past blank text and not just the
  // empty string.
  EXPECT_FALSE(HasGateway(Adapter("x", " ")));
}

TEST(GatewayCandidates, FirstAdapterWithAGatewayIsChosen) {
  const std::vector<AdapterInfo> adapters = {Adapter("ifb0", "0.0.0.0"), Adapter("wlan0", ""),
                                             Adapter("eth0", "10.0.0.1"),
                                             Adapter("eth1", "10.0.1.1")};
  const std::optional<AdapterInfo> chosen = FirstAdapterWithGateway(adapters);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->description, "eth0");
  EXPECT_EQ(chosen->gateway, "10.0.0.1");
  // When no adapter passes, the result is empty rather than a default adapter.
  EXPECT_FALSE(FirstAdapterWithGateway({adapters[0], adapters[1]}));
  EXPECT_FALSE(FirstAdapterWithGateway({}));
}

}  // namespace
}  // namespace qv
