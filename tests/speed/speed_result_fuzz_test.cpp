// The parser reads another program's output, so it must take any bytes. A deterministic
// fuzz loop: mutations of the golden outputs and random bytes (lone GBK lead bytes, stray
// markers and line ends among them) for a bounded time, checking the parser's invariants.
// The AddressSanitizer build runs it longer; there it also catches every out-of-range read.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "speed/speed_result.h"
#include "util/text_ops.h"

namespace qv {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr auto kBudget = std::chrono::seconds(12);
#else
constexpr auto kBudget = std::chrono::seconds(2);
#endif

const char* const kGoldenFiles[] = {"example.golden", "unit_in_capitals.golden",
                                    "chinese_names.golden", "eight_pieces_last_empty.golden",
                                    "kilobytes_when_megabytes_round_to_zero.golden"};
const char* const kTokens[] = {"\r\n", ":",     "(",     "er: ", ": ", "Mbps",
                               "MBPS", "#引号", "\"",    " ",    "≈",  "\x81",
                               "\xFE", "9",     "1e308", "-0",   ".",  "\x81:"};

class Mutator {
 public:
  explicit Mutator(uint32_t seed) : random_(seed) {}

  size_t Below(size_t n) { return n == 0 ? 0 : random_() % n; }

  std::string RandomBytes() {
    std::string s(Below(200), '\0');
    for (char& c : s) c = static_cast<char>(random_());
    return s;
  }

  void MutateOnce(std::string& s) {
    const size_t at = Below(s.size() + 1);
    switch (Below(5)) {
      case 0:  // flip a byte
        if (!s.empty()) s[Below(s.size())] ^= static_cast<char>(1 + Below(255));
        break;
      case 1:  // drop a stretch
        s.erase(at, Below(16));
        break;
      case 2:  // insert a token that the parser looks for
        s.insert(at, kTokens[Below(std::size(kTokens))]);
        break;
      case 3:  // a lead byte at the very end, with no second byte
        s.push_back(static_cast<char>(0x81 + Below(0x7E)));
        break;
      default:  // duplicate a stretch
        s.insert(at, s.substr(Below(s.size() + 1), Below(40)));
        break;
    }
  }

 private:
  std::mt19937 random_;
};

void CheckInvariants(const std::string& input) {
  const SpeedResult r = ParseSpeedOutput(input);
  const bool enoughPieces = SplitText(input, "\r\n").size() >= 8;
  ASSERT_EQ(r.ok(), enoughPieces);
  if (!r.ok()) {
    ASSERT_EQ(r.failure, kSpeedNoResultText);
    ASSERT_TRUE(r.server.empty() && r.provider.empty() && r.latency.empty() && r.download.empty() &&
                r.upload.empty());
  }
  // Every field is cut out of the input; a speed gains at most its "(≈...B/s)" part. (A field
  // may hold CR LF: a lead byte in front of CR takes it as its second byte, so that line end
  // does not separate pieces.)
  for (const std::string* f : {&r.server, &r.provider, &r.latency, &r.download, &r.upload}) {
    ASSERT_LE(f->size(), input.size() + 40);
  }
  // A match without case is a match of the ASCII-folded bytes, byte for byte.
  const int32_t p = FindText(input, "mbps", 1, true);
  if (p > 0) {
    std::string found = input.substr(static_cast<size_t>(p) - 1, 4);
    for (char& c : found) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    ASSERT_EQ(found, "mbps");
  }
}

TEST(SpeedResultFuzz, AnyBytesKeepTheInvariants) {
  std::vector<std::string> seeds;
  for (const char* name : kGoldenFiles) {
    seeds.push_back(ReadWholeFile(JoinPath(JoinPath(ProgramDirectory(), "golden"), name)));
    ASSERT_FALSE(seeds.back().empty()) << name;
  }
  Mutator mutator(20240607);
  const auto deadline = std::chrono::steady_clock::now() + kBudget;
  int64_t runs = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    std::string input =
        mutator.Below(8) == 0 ? mutator.RandomBytes() : seeds[mutator.Below(seeds.size())];
    for (size_t n = 1 + mutator.Below(8); n > 0; --n) mutator.MutateOnce(input);
    CheckInvariants(input);
    CheckInvariants(CrLfLineEnds(input));
    (void)TextBetween(input, input.substr(0, mutator.Below(4)), "#引号");
    (void)TextAfterLast(input, input.substr(mutator.Below(input.size() + 1), 3));
    if (HasFatalFailure()) {
      ADD_FAILURE() << "after " << runs << " runs, input: " << testing::PrintToString(input);
      return;
    }
    ++runs;
  }
  RecordProperty("runs", std::to_string(runs));
  EXPECT_GT(runs, 100);
}

}  // namespace
}  // namespace qv
