// The JSON texts of the terminal edition's outputs and of the report page's data.
#include "core/json_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

TEST(JsonString, EscapesAndConvertsToUtf8) {
  struct Case {
    std::string gbk, json;
  };
  const Case cases[] = {
      {"", "\"\""},
      {"gw.lab", "\"gw.lab\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\r\n\t", "\"\\r\\n\\t\""},
      {std::string("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\\u007f\""},
      {"请求超时", "\"\xE8\xAF\xB7\xE6\xB1\x82\xE8\xB6\x85\xE6\x97\xB6\""},  // UTF-8 bytes
  };
  for (const Case& c : cases) EXPECT_EQ(JsonString(c.gbk), c.json) << c.gbk;
  // 0xFF is no GBK character: shown, never passed on as broken UTF-8. What shows it is the
  // platform converter's: iconv has no character for it ("?"), code page 936 reads it as
  // U+F8F5 of the private use area.
  const std::string notGbk = JsonString("\xff");
  EXPECT_TRUE(notGbk == "\"?\"" || notGbk == "\"\xEF\xA3\xB5\"") << notGbk;
}

TEST(JsonNumber, ShortestExactFormAndNullForNonFinite) {
  EXPECT_EQ(JsonNumber(0.08), "0.08");
  EXPECT_EQ(JsonNumber(312), "312");
  EXPECT_EQ(JsonNumber(573.3333333333334), "573.3333333333334");
  EXPECT_EQ(JsonNumber(std::nan("")), "null");
}

TEST(JsonObject, FieldsInTheOrderAdded) {
  EXPECT_EQ(JsonObject().Close(), "{}");
  EXPECT_EQ(JsonObject()
                .Text("name", "网关")
                .Int("n", -3)
                .Real("r", 0.5)
                .Bool("b", false)
                .Raw("a", "[1]")
                .IntOrNull("none", std::optional<int>())
                .IntOrNull("some", std::optional<int>(7))
                .Close(),
            "{\"name\":\"\xE7\xBD\x91\xE5\x85\xB3\",\"n\":-3,\"r\":0.5,\"b\":false,"
            "\"a\":[1],\"none\":null,\"some\":7}");
}

TEST(JsonArray, ValuesInTheOrderAdded) {
  EXPECT_EQ(JsonArray().Close(), "[]");
  EXPECT_EQ(JsonArray().Int(-1).Close(), "[-1]");
  EXPECT_EQ(JsonArray().Int(1).Raw("2.5").Raw(JsonArray().Int(3).Close()).Close(), "[1,2.5,[3]]");
}

}  // namespace
}  // namespace qv
