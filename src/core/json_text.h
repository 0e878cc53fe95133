// One-line JSON in UTF-8 from the program's GBK texts: the terminal edition's outputs and the
// report page's data both write it here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// A JSON string literal, quotes included, of a GBK text: UTF-8, with '"', '\' and every
// control character escaped.
std::string JsonString(std::string_view gbk);
// A number in its shortest exact form; null when not finite.
std::string JsonNumber(double value);

// Builds {"key":value,...} in the order the fields are added; keys are ASCII names.
class JsonObject {
 public:
  JsonObject& Text(std::string_view key, std::string_view gbk);
  JsonObject& Int(std::string_view key, int64_t value);
  JsonObject& Real(std::string_view key, double value);
  JsonObject& Bool(std::string_view key, bool value);
  JsonObject& Raw(std::string_view key, std::string_view json);  // an object, array, null
  template <typename T>
  JsonObject& IntOrNull(std::string_view key, const std::optional<T>& value) {
    return value ? Int(key, static_cast<int64_t>(*value)) : Raw(key, "null");
  }
  std::string Close() const { return body_ + "}"; }

 private:
  JsonObject& Key(std::string_view key);
  std::string body_ = "{";
};

// Builds [value,...] in the order the values are added.
class JsonArray {
 public:
  JsonArray& Int(int64_t value);
  JsonArray& Raw(std::string_view json);  // an object, array, null or a number already written
  std::string Close() const { return body_ + "]"; }

 private:
  JsonArray& Next();
  std::string body_ = "[";
};

}  // namespace qv
