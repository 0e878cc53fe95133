// The raw-socket packet decoder: hand-built packets of each kind, then a bounded, seeded
// fuzz loop over mutations of them (under ASan every read past a packet's end shows).
#include "platform/posix/icmp_packet.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace qv {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kRouter = 0x010212c6;  // 198.18.2.1 as it lies in memory
constexpr uint32_t kTarget = 0x020312c6;  // 198.18.3.2
constexpr uint32_t kClient = 0x020012c6;  // 198.18.0.2

void PutAddress(Bytes& bytes, size_t at, uint32_t address) {
  std::memcpy(bytes.data() + at, &address, sizeof address);
}

// An IP header that claims `words` 32-bit words (5 without options; fewer is a lie, and the
// 20 bytes are there all the same), without checksum: the decoder leaves that to the kernel.
Bytes IpHeader(uint8_t words, uint8_t protocol, uint32_t from, uint32_t to) {
  Bytes header(std::max<size_t>(words, 5) * 4u, 0);
  header[0] = uint8_t(0x40 | words);
  header[1] = 0x10;  // TOS
  header[8] = 61;    // TTL
  header[9] = protocol;
  PutAddress(header, 12, from);
  PutAddress(header, 16, to);
  return header;
}

void FillChecksum(Bytes& icmp) {
  icmp[2] = icmp[3] = 0;
  const uint16_t sum = Checksum(icmp.data(), icmp.size());
  icmp[2] = uint8_t(sum >> 8);
  icmp[3] = uint8_t(sum);
}

Bytes Joined(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes EchoReply(uint16_t id, uint16_t seq, size_t dataSize, uint8_t ipWords = 5) {
  Bytes icmp = EchoRequestPacket(id, seq, std::string(dataSize, 'a'));
  icmp[0] = kEchoReply;
  FillChecksum(icmp);
  return Joined(IpHeader(ipWords, IPPROTO_ICMP, kTarget, kClient), icmp);
}

// An ICMP error from the router quoting the first 8 bytes of our request to the target.
Bytes ErrorAbout(uint8_t type, uint8_t code, uint16_t id, uint16_t seq,
                 uint8_t quotedProtocol = IPPROTO_ICMP, uint8_t innerWords = 5) {
  Bytes quoted = EchoRequestPacket(id, seq, std::string(32, 'a'));
  quoted.resize(kEchoHeaderLength);
  Bytes icmp(kEchoHeaderLength, 0);
  icmp[0] = type;
  icmp[1] = code;
  icmp = Joined(Joined(icmp, IpHeader(innerWords, quotedProtocol, kClient, kTarget)), quoted);
  FillChecksum(icmp);
  return Joined(IpHeader(5, IPPROTO_ICMP, kRouter, kClient), icmp);
}

std::optional<IcmpAnswer> Decode(const Bytes& packet) {
  // A copy of exactly its size, so that ASan sees any read past the end.
  const std::unique_ptr<uint8_t[]> exact(new uint8_t[packet.size() + (packet.empty() ? 1 : 0)]);
  std::copy(packet.begin(), packet.end(), exact.get());
  return DecodeRawPacket(exact.get(), packet.size());
}

TEST(IcmpPacket, RepliesAndErrorsAreDecoded) {
  const auto reply = Decode(EchoReply(0x1234, 7, 32));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->type, kEchoReply);
  EXPECT_EQ(reply->id, 0x1234);
  EXPECT_EQ(reply->seq, 7);
  EXPECT_EQ(reply->from, kTarget);
  EXPECT_EQ(reply->destination, kTarget);
  EXPECT_EQ(reply->dataSize, 32);
  EXPECT_EQ(reply->ttl, 61);
  EXPECT_EQ(reply->tos, 0x10);

  const auto withOptions = Decode(EchoReply(0x1234, 8, 0, 15));  // the longest IP header
  ASSERT_TRUE(withOptions);
  EXPECT_EQ(withOptions->seq, 8);
  EXPECT_EQ(withOptions->dataSize, 0);

  const auto exceeded = Decode(ErrorAbout(11, 0, 0x4321, 9, IPPROTO_ICMP, 6));
  ASSERT_TRUE(exceeded);
  EXPECT_EQ(exceeded->type, 11);
  EXPECT_EQ(exceeded->code, 0);
  EXPECT_EQ(exceeded->id, 0x4321);
  EXPECT_EQ(exceeded->seq, 9);
  EXPECT_EQ(exceeded->from, kRouter);
  EXPECT_EQ(exceeded->destination, kTarget);
}

TEST(IcmpPacket, AnythingElseIsRefused) {
  Bytes badChecksum = EchoReply(1, 1, 16);
  badChecksum.back() ^= 0x40;
  Bytes shortHeaderLength = EchoReply(1, 1, 16);
  shortHeaderLength[0] = 0x44;  // 16 bytes: less than any IP header
  Bytes headerBeyondPacket = EchoReply(1, 1, 0);
  headerBeyondPacket[0] = 0x4f;  // 60 bytes of header in a 28-byte packet
  Bytes cutQuote = ErrorAbout(11, 0, 1, 1);
  cutQuote.resize(cutQuote.size() - 1);
  Bytes request = EchoReply(1, 1, 16);
  request[20] = kEchoRequest;  // our own request, as loopback shows it
  const struct {
    const char* what;
    Bytes packet;
  } cases[] = {
      {"nothing", {}},
      {"a bare IP header", IpHeader(5, IPPROTO_ICMP, kTarget, kClient)},
      {"a wrong checksum", badChecksum},
      {"an IP header length below 20 bytes", shortHeaderLength},
      {"an IP header longer than the packet", headerBeyondPacket},
      {"an echo request", request},
      {"a redirect, which quotes nothing of ours", ErrorAbout(5, 1, 1, 1)},
      {"an error about a UDP datagram", ErrorAbout(3, 3, 1, 1, IPPROTO_UDP)},
      {"a quote cut short", cutQuote},
      {"a quoted header length below 20 bytes", ErrorAbout(11, 0, 1, 1, IPPROTO_ICMP, 4)},
  };
  for (const auto& c : cases) EXPECT_FALSE(Decode(c.packet)) << c.what;
}

// One of the valid packets above, changed at random: bit flips, cuts, header lengths, bytes.
Bytes Mutated(std::mt19937& random) {
  std::uniform_int_distribution<int> pick(0, 99);
  Bytes packet = pick(random) < 50 ? EchoReply(uint16_t(pick(random)), 1, size_t(pick(random)))
                                   : ErrorAbout(uint8_t(pick(random) % 16), 0, 2, 2);
  for (int changes = pick(random) % 4; changes >= 0; --changes) {
    std::uniform_int_distribution<size_t> at(0, packet.empty() ? 0 : packet.size() - 1);
    switch (pick(random) % 4) {
      case 0:
        if (!packet.empty()) packet[at(random)] ^= uint8_t(1u << (pick(random) % 8));
        break;
      case 1:
        packet.resize(at(random));
        break;
      case 2:
        if (!packet.empty()) packet[0] = uint8_t(0x40 | pick(random) % 16);
        break;
      default:
        if (!packet.empty()) packet[at(random)] = uint8_t(random());
    }
  }
  return packet;
}

TEST(IcmpPacketFuzz, AnyBytesAreDecodedWithinThemOrRefused) {
  std::mt19937 random(2026);
  int accepted = 0;
  for (int round = 0; round < 50000; ++round) {
    const Bytes packet = Mutated(random);
    const auto answer = Decode(packet);
    if (!answer) continue;
    ++accepted;
    // Whatever is accepted is what the packet says: its ICMP type at the header's end.
    const size_t headerLength = (packet[0] & 15) * 4u;
    ASSERT_GE(headerLength, 20u);
    ASSERT_GE(packet.size(), headerLength + kEchoHeaderLength);
    ASSERT_EQ(answer->type, packet[headerLength]);
    ASSERT_EQ(Checksum(packet.data() + headerLength, packet.size() - headerLength), 0);
    if (answer->type == kEchoReply) {
      ASSERT_EQ(answer->dataSize, packet.size() - headerLength - kEchoHeaderLength);
    }
  }
  // Mutations that keep a packet valid (a cut of nothing, a flip in the IP header) happen.
  EXPECT_GT(accepted, 1000) << "the loop no longer reaches the decoded path";
}

// A single flipped bit anywhere in the ICMP message always breaks its checksum.
TEST(IcmpPacketFuzz, AnyFlippedBitOfTheMessageIsRefused) {
  for (const Bytes& valid : {EchoReply(0xbeef, 3, 33), ErrorAbout(3, 1, 0xbeef, 3)}) {
    ASSERT_TRUE(Decode(valid));
    for (size_t bit = 20 * 8; bit < valid.size() * 8; ++bit) {
      Bytes flipped = valid;
      flipped[bit / 8] ^= uint8_t(1u << (bit % 8));
      ASSERT_FALSE(Decode(flipped)) << "bit " << bit;
    }
  }
}

}  // namespace
}  // namespace qv
