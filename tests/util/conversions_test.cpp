/*
 * Pins down number-to-text and text-to-number conversions case by case, including rounding,
 * overflow, full-width GBK input and the handling of signs.
 */
#include "util/conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace qv {
namespace {

TEST(Conversions, RealText) {
  struct Case {
    double value;
    const char* expected;
  };
  // Output has at most 13 significant digits with trailing zeros dropped; values below 1e-4 or
  // from 1e13 up switch to an exponent with a sign and at least three digits. That is why 0.1 +
  // 0.2 prints as 0.3 and -0.0 as 0.
  const Case cases[] = {
      {12.0, "12"},
      {42.0, "42"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.3333333333333"},
      {0.0001, "0.0001"},
      {0.00001, "1e-005"},
      {1e13, "1e+013"},
      {1234567890123.0, "1234567890123"},
      {12345678901234.0, "1.234567890123e+013"},
      {1e100, "1e+100"},
      {1.5e-300, "1.5e-300"},
      {-2.5, "-2.5"},
      {0.0, "0"},
      {-0.0, "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(RealText(c.value), c.expected) << c.expected;
}

TEST(Conversions, RoundHalfAway) {
  struct Case {
    double value;
    int32_t places;
    double expected;
  };
  // Halves move away from zero even where the stored double lies just below them, as 2.675 and
  // 1.005 do; negative places round left of the point, so 1250 at -2 becomes 1300.
  const Case cases[] = {
      {2.675, 2, 2.68},   {1.005, 2, 1.01}, {0.125, 2, 0.13}, {2.5, 0, 3},
      {-2.5, 0, -3},      {1234, -2, 1200}, {1250, -2, 1300}, {0, 2, 0},
      {-2.675, 2, -2.68}, {2.4999, 0, 2},   {0.004, 2, 0},    {0.5, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundHalfAway(c.value, c.places), c.expected) << c.value << " " << c.places;
  }
}

TEST(Conversions, FixedText) {
  struct Case {
    double value;
    int32_t places;
    const char* expected;
  };
  // The same rounding applies, and the result is padded with zeros to exactly `places` digits;
  // -0.004 rounds to zero and loses its sign.
  const Case cases[] = {
      {0, 2, "0.00"},
      {100, 2, "100.00"},
      {0.005, 2, "0.01"},
      {2.675, 2, "2.68"},
      {3.5, 3, "3.500"},
      {2, 2, "2.00"},
      {100.0 / 3, 2, "33.33"},
      {0.004, 2, "0.00"},
      {12.5, 0, "13"},
      {12.49, 0, "12"},
      {1.5, 2, "1.50"},
      {-1.005, 2, "-1.01"},
      {1234.5678, 3, "1234.568"},
      {-0.004, 2, "0.00"},  // no "-0.00"
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FixedText(c.value, c.places), c.expected) << c.value << " " << c.places;
  }
}

TEST(Conversions, TextToInt) {
  struct Case {
    std::string text;
    int32_t expected;
  };
  // Leading blanks, the GBK ideographic space among them, are skipped; then a sign and digits are
  // read up to the first other character. Overflow wraps modulo 2^32, so 4294967297 gives 1 and
  // 99999999999 gives 99999999999 - 23 * 4294967296 = 1215752191.
  const Case cases[] = {
      {" 64", 64},
      {"64abc", 64},
      {"6 4", 6},
      {"abc", 0},
      {"", 0},
      {"-", 0},
      {"-12", -12},
      {"+7", 7},
      {"12.9", 12},
      {"\t\r\n\v\f 9", 9},
      {"１２８", 128},  // full-width digits
      {"－５", -5},     // full-width minus
      {"\xA1\xA1"
       "42",
       42},  // ideographic space
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<int32_t>::min()},
      {"2147483648", std::numeric_limits<int32_t>::min()},  // wraps modulo 2^32
      {"4294967297", 1},
      {"99999999999", 1215752191},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToInt(c.text), c.expected) << c.text;
}

TEST(Conversions, TextToReal) {
  struct Case {
    std::string text;
    double expected;
  };
  // The longest decimal prefix counts: a dangling exponent such as "1e+" is left off, while "inf"
  // and "0x10" read as 0.
  const Case cases[] = {
      {"94.12", 94.12},  {" 1e3x", 1000},    {"1E2", 100}, {"1e", 1},   {"1e+", 1},
      {".5", 0.5},       {"5.", 5},          {".", 0},     {"-", 0},    {"abc", 0},
      {"", 0},           {"-2.5e-1", -0.25}, {"inf", 0},   {"0x10", 0}, {"９４．１２", 94.12},
      {"+3.25ms", 3.25},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToReal(c.text), c.expected) << c.text;
}

TEST(Conversions, RealToInt) {
  const int32_t kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    double value;
    int32_t expected;
  };
  // Fractions are cut toward zero; any value still outside int32 after the cut, and NaN, gives the
  // int32 minimum.
  const Case cases[] = {
      {3.9, 3},     {-3.9, -3},           {0, 0}, {2147483647.9, 2147483647}, {-2147483648.5, kMin},
      {1e20, kMin}, {std::nan(""), kMin},
  };
  for (const Case& c : cases) EXPECT_EQ(RealToInt(c.value), c.expected) << c.value;
}

TEST(Conversions, WholeNumbersAndBytes) {
  EXPECT_EQ(IntText(-5), "-5");
  EXPECT_EQ(IntText(0), "0");
  EXPECT_EQ(IntText(std::numeric_limits<int32_t>::min()), "-2147483648");
  EXPECT_EQ(ByteText(255), "255");
  EXPECT_EQ(ByteText(0), "0");
  // The text ends at the first NUL byte.
  EXPECT_EQ(BytesToText(std::string("ab\0cd", 5)), "ab");
  EXPECT_EQ(BytesToText("abc"), "abc");
  EXPECT_EQ(BytesToText(""), "");
}

}  // namespace
}  // namespace qv
