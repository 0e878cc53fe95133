#include "util/text_ops.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv {
namespace {

// "\x81" "A" is one double-byte character whose second byte is the letter A.
constexpr const char* kLeadThenA =
    "\x81"
    "A";

struct FindCase {
  std::string text;
  std::string sought;
  int32_t start;
  bool ignoreCase;
  int32_t expected;
};

TEST(TextOps, FindText) {
  const FindCase cases[] = {
      {"94.12mbps", "Mbps", 1, true, 6},
      {"94.12mbps", "Mbps", 1, false, -1},
      {"abcabc", "c", 4, false, 6},
      {"abc", "a", 0, false, 1},
      {"abc", "a", -5, false, 1},
      {"abc", "c", 4, false, -1},
      {"abc", "abcd", 1, false, -1},
      {"abc", "", 1, false, 1},
      {"abc", "", 4, false, -1},
      {"", "", 1, false, -1},
      {"外网外网", "网", 1, false, 3},
      {"外网外网", "网", 4, false, 7},
      {std::string(kLeadThenA) + "A", "A", 1, false, 3},  // not on the second byte
      {kLeadThenA, "A", 1, false, -1},
      {"a\x81", "\x81", 1, false, -1},        // a lead byte in last place ends the scan
      {"\xA3\xC1", "\xA3\xE1", 1, true, -1},  // full-width letters keep their case
      // 81 61 and 81 41 are two different characters whose second bytes are a and A:
      // ignoring case folds letters, never the second byte of a double-byte character.
      {"\x81"
       "a",
       kLeadThenA, 1, true, -1},
      {"x\x81"
       "ab",
       "\x81"
       "AB",
       1, true, -1},
      {"x\x81"
       "aB",
       "\x81"
       "ab",
       1, true, 2},
  };
  for (const FindCase& c : cases) {
    EXPECT_EQ(FindText(c.text, c.sought, c.start, c.ignoreCase), c.expected)
        << c.text << " / " << c.sought << " from " << c.start;
  }
}

struct ReverseCase {
  std::string text;
  std::string sought;
  std::optional<int32_t> end;
  int32_t expected;
};

TEST(TextOps, FindTextReverse) {
  const ReverseCase cases[] = {
      {"abcabc", "b", std::nullopt, 5},
      {"abcabc", "b", 5, 2},  // the match at 5 does not lie in front of position 5
      {"abcabc", "b", 6, 5},
      {"abcabc", "b", 99, 5},
      {"abcabc", "b", 1, -1},
      {"abcabc", "b", 0, -1},
      {"aaa", "aa", std::nullopt, 2},
      {"ABCabc", "abc", std::nullopt, 4},
      {std::string(kLeadThenA) + "A", "A", std::nullopt, 3},
      {"abc", "x", std::nullopt, -1},
      {"abc", "", std::nullopt, 1},
      {"", "", std::nullopt, -1},
      {"", "", 5, -1},  // nothing to search, as FindText("", "", 1) finds nothing
  };
  for (const ReverseCase& c : cases) {
    EXPECT_EQ(FindTextReverse(c.text, c.sought, c.end), c.expected)
        << c.text << " / " << c.sought << " end " << c.end.value_or(-99);
  }
  EXPECT_EQ(FindTextReverse("ABCabc", "abc", std::nullopt, false), 4);
  EXPECT_EQ(FindTextReverse("abcABC", "abc", std::nullopt, true), 4);
}

TEST(TextOps, PiecesOfText) {
  struct Case {
    std::string actual;
    std::string expected;
  };
  const Case cases[] = {
      {LeftText("abc", -2), ""},
      {LeftText("abc", 0), ""},
      {LeftText("abc", 2), "ab"},
      {LeftText("abc", 9), "abc"},
      {RightText("abc", -1), ""},
      {RightText("abc", 2), "bc"},
      {RightText("abc", 9), "abc"},
      {MidText("abcdef", 2, 3), "bcd"},
      {MidText("abcdef", 0, 2), ""},
      {MidText("abcdef", 7, 1), ""},
      {MidText("abcdef", 5, 9), "ef"},
      {MidText("abcdef", 2, 0), ""},
      {BlankText(3), "   "},
      {BlankText(0), ""},
      {BlankText(-1), ""},
      {Concat({"a", "", "b", "外"}), "ab外"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].actual, cases[i].expected) << "case " << i;
  }
  EXPECT_EQ(TextLength("外网"), 4);
}

TEST(TextOps, ReplaceAll) {
  struct Case {
    std::string text, sought, replacement;
    bool caseSensitive;
    std::string expected;
  };
  const Case cases[] = {
      {"aaa", "aa", "b", true, "ba"},
      {"abc", "b", "bb", true, "abbc"},  // a replacement is never searched again
      {"ABab", "ab", "x", false, "xx"},
      {"ABab", "ab", "x", true, "ABx"},
      {"\x81"
       "a",
       kLeadThenA, "x", false,
       "\x81"
       "a"},  // a second byte keeps its case
      {std::string(kLeadThenA) + "A", "A", "B", true, std::string(kLeadThenA) + "B"},
      {"abc", "", "x", true, "abc"},
      {"外网IP", "外网", "", true, "IP"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceAll(c.text, c.sought, c.replacement, c.caseSensitive), c.expected)
        << c.text << " / " << c.sought;
  }
}

TEST(TextOps, SplitText) {
  struct Case {
    std::string text, separator;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"\r\na\r\n\r\nb\r\n", "\r\n", {"", "a", "", "b"}},
      {"", ",", {}},
      {"abc", "", {"abc"}},
      {"a,b", ",", {"a", "b"}},
      {"a,,b,", ",", {"a", "", "b"}},
      {",", ",", {""}},
      {std::string(kLeadThenA) + "xAy", "A", {std::string(kLeadThenA) + "x", "y"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitText(c.text, c.separator), c.expected) << c.text;
  }
}

TEST(TextOps, SplitTextStopsAfterMaxCount) {
  struct Case {
    std::string text;
    size_t maxCount;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"a,b,c", 0, {}},
      {"a,b,c", 1, {"a"}},
      {"a,b,c", 2, {"a", "b"}},
      {"a,b,c", 3, {"a", "b", "c"}},
      {"a,b,c", 9, {"a", "b", "c"}},
      {"a,,", 2, {"a", ""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitText(c.text, ",", c.maxCount), c.expected) << c.text << " " << c.maxCount;
  }
}

// Searches that go on behind a match keep counting characters from where they were: a sought
// text ending in a lead byte leaves the next search inside a character.
TEST(TextOps, RepeatedSearchesKeepCharacterBoundaries) {
  const std::string lead = "\x81";
  const std::string text = lead + "A" + lead + "A" + "A";
  EXPECT_EQ(SplitText(text, lead), (std::vector<std::string>{"", "A", "AA"}));
  EXPECT_EQ(ReplaceAll(text, lead, "x"), "xAxAA");
  EXPECT_EQ(ReplaceAll(text, "A", "b"), lead + "A" + lead + "Ab");
  EXPECT_EQ(FindTextReverse(text, "A"), 5);
  EXPECT_EQ(FindTextReverse(text + lead + "A", lead), 6);
}

TEST(TextOps, TrimText) {
  struct Case {
    std::string text, expected;
  };
  const Case cases[] = {
      {"  a b  ", "a b"},
      {"\xA1\xA1"
       "a\xA1\xA1 ",
       "a"},             // ideographic spaces
      {"\t a", "\t a"},  // only spaces count as blanks
      {"", ""},
      {" \xA1\xA1 ", ""},
      // B0 A1 is one character; the A1 A1 behind its lead byte is no ideographic space.
      {"x\xB0\xA1\xA1", "x\xB0\xA1\xA1"},
      {"x\xB0\xA1\xA1\xA1", "x\xB0\xA1"},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimText(c.text), c.expected) << c.text;
}

TEST(TextOps, HoldsControlCharacter) {
  const std::pair<std::string, bool> cases[] = {
      {"", false},
      {"127.0.0.1", false},
      {" ~", false},
      {"外网.example", false},  // GBK bytes of 0x80 and above are text
      {"\xFE\xFE\x80", false},
      {"127.0.0.1\r\nlog=1", true},
      {"a\n", true},
      {"\ra", true},
      {"a\tb", true},
      {"\x1B[2J", true},
      {"a\x7F", true},
      {std::string("a\0b", 3), true},
      {"\x1F", true},
  };
  for (const auto& [text, holds] : cases) EXPECT_EQ(HoldsControlCharacter(text), holds) << text;
}

}  // namespace
}  // namespace qv
