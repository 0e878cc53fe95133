/*
 * Checks two helpers for integer entry boxes: NormaliseIntegerText cuts a string down to its
 * leading signed integer, clamped to the 32-bit range and written as empty for zero, and
 * AcceptsIntegerChar decides which typed characters the box lets through.
 */
#include "app/win/integer_text.h"

#include <gtest/gtest.h>

namespace qv::app {
namespace {

TEST(IntegerTextTest, NormalisesToTheLeadingInteger) {
  struct Case {
    const char* text;
    const char* normal;
  };
  // Any spelling of zero gives empty, leading spaces are skipped, a doubled minus gives nothing,
  // and values past either bound clamp to it, so 2147483648 becomes 2147483647.
  const Case cases[] = {
      {"", ""},
      {"0", ""},
      {"-0", ""},
      {"000", ""},
      {"-", ""},
      {"0750", "750"},
      {"500", "500"},
      {"-7", "-7"},
      {"12-3", "12"},
      {"12abc", "12"},
      {"abc", ""},
      {"  42", "42"},
      {"--5", ""},
      {"2147483647", "2147483647"},
      {"2147483648", "2147483647"},
      {"99999999999999999999", "2147483647"},
      {"-2147483648", "-2147483648"},
      {"-2147483649", "-2147483648"},
      {"-99999999999999999999", "-2147483648"},
  };
  for (const Case& c : cases) EXPECT_EQ(NormaliseIntegerText(c.text), c.normal) << c.text;
}

TEST(IntegerTextTest, TypingTakesDigitsMinusAndEditingKeys) {
  for (wchar_t ch : std::wstring(L"0123456789-")) EXPECT_TRUE(AcceptsIntegerChar(ch)) << int(ch);
  for (wchar_t ch : {L'\b', L'\x03', L'\x16', L'\x18', L'\x01'}) {
    EXPECT_TRUE(AcceptsIntegerChar(ch)) << int(ch);  // backspace, Ctrl+C/V/X/A
  }
  for (wchar_t ch : {L'a', L'+', L' ', L'.', L'e', L'\x4e00', L'\xff10'}) {
    EXPECT_FALSE(AcceptsIntegerChar(ch)) << int(ch);
  }
}

}  // namespace
}  // namespace qv::app
