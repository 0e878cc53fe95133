// ICMPv6 messages as a raw socket hands them over.
#include "platform/posix/icmp6_packet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/icmp.h"

namespace qv {
namespace {

// kTarget is the address the quoted request went to, kRouter the address an error comes from.
constexpr std::array<uint8_t, 16> kTarget = {0xfd, 0x77, 0, 1, 0, 0, 0, 0,
                                             0,    0,    0, 0, 0, 0, 0, 2};
constexpr std::array<uint8_t, 16> kRouter = {0xfd, 0x77, 0, 0, 0, 0, 0, 0,
                                             0,    0,    0, 0, 0, 0, 0, 1};

// An error of `type`/`code` from the router quoting [IPv6 header][echo request id 0x1234
// seq 7] that went to kTarget.
std::vector<uint8_t> QuotingError(uint8_t type, uint8_t code, uint8_t nextHeader = 58,
                                  uint8_t quotedType = 128) {
  // An 8-byte ICMPv6 error header, the 40-byte quoted IPv6 header, the quoted 8-byte echo header
  // and 4 spare bytes: 60 bytes in all.
  std::vector<uint8_t> m(8 + 40 + 8 + 4, 0);
  m[0] = type;
  m[1] = code;
  uint8_t* ip = m.data() + 8;
  // 0x60 puts version 6 in the top four bits; offset 6 holds the next header, where 58 is ICMPv6.
  ip[0] = 0x60;
  ip[6] = nextHeader;
  ip[7] = 1;  // hop limit
  std::memcpy(ip + 8, kRouter.data(), 16);  // source: whatever; not read
  std::memcpy(ip + 24, kTarget.data(), 16);
  uint8_t* echo = ip + 40;
  echo[0] = quotedType;
  echo[4] = 0x12, echo[5] = 0x34, echo[6] = 0, echo[7] = 7;
  return m;
}

TEST(Icmp6Packet, EchoRequestCarriesIdSequenceAndData) {
  const std::vector<uint8_t> p = Echo6RequestPacket(0xabcd, 0x0102, "xyz");
  // Type 128 is the echo request; the checksum bytes are left zero.
  const std::vector<uint8_t> expected = {128, 0, 0, 0, 0xab, 0xcd, 1, 2, 'x', 'y', 'z'};
  EXPECT_EQ(p, expected);
}

TEST(Icmp6Packet, ReplyIsMatchedToItsSender) {
  const uint8_t reply[] = {129, 0, 0, 0, 0x12, 0x34, 0, 7, 'a', 'b'};
  // The message starts with the ICMPv6 header, with no IPv6 header before it, so both from and
  // destination are the sender passed in, and dataSize counts the bytes after the 8-byte header:
  // 10 - 8 = 2.
  const auto answer = DecodeIcmp6Message(reply, sizeof reply, kTarget);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->id, 0x1234);
  EXPECT_EQ(answer->seq, 7);
  EXPECT_EQ(answer->from, kTarget);
  EXPECT_EQ(answer->destination, kTarget);
  EXPECT_EQ(answer->dataSize, 2);
}

TEST(Icmp6Packet, ErrorsQuoteTheRequestTheyAreAbout) {
  for (const uint8_t type : {1, 2, 3, 4}) {
    const std::vector<uint8_t> m = QuotingError(type, 0);
    // For errors, from is the sender passed in, while destination, id and seq come from the quoted
    // request.
    const auto answer = DecodeIcmp6Message(m.data(), m.size(), kRouter);
    ASSERT_TRUE(answer) << int(type);
    EXPECT_EQ(answer->type, type);
    EXPECT_EQ(answer->id, 0x1234);
    EXPECT_EQ(answer->seq, 7);
    EXPECT_EQ(answer->from, kRouter);
    EXPECT_EQ(answer->destination, kTarget);
  }
}

TEST(Icmp6Packet, AnythingElseIsNoAnswer) {
  const uint8_t request[] = {128, 0, 0, 0, 0x12, 0x34, 0, 7};  // our own, seen on loopback
  const uint8_t neighbour[] = {135, 0, 0, 0, 0, 0, 0, 0};
  const uint8_t shortReply[] = {129, 0, 0, 0, 0x12, 0x34, 0};
  EXPECT_FALSE(DecodeIcmp6Message(request, sizeof request, kTarget));
  EXPECT_FALSE(DecodeIcmp6Message(neighbour, sizeof neighbour, kTarget));
  EXPECT_FALSE(DecodeIcmp6Message(shortReply, sizeof shortReply, kTarget));
  // The quoted next header 17 is UDP, not ours; the next case quotes an echo reply, not a request;
  // the last is cut to 55 bytes, one short of the quoted echo header.
  const std::vector<uint8_t> udp = QuotingError(1, 4, 17);
  EXPECT_FALSE(DecodeIcmp6Message(udp.data(), udp.size(), kRouter));
  const std::vector<uint8_t> quotedReply = QuotingError(3, 0, 58, 129);
  EXPECT_FALSE(DecodeIcmp6Message(quotedReply.data(), quotedReply.size(), kRouter));
  std::vector<uint8_t> cut = QuotingError(3, 0);
  cut.resize(8 + 40 + 7);
  EXPECT_FALSE(DecodeIcmp6Message(cut.data(), cut.size(), kRouter));
}

}  // namespace
}  // namespace qv
