/*
 * Builds JSON text by appending strings. JsonString converts GBK to UTF-8 and escapes it, and
 * JsonNumber writes doubles. JsonObject and JsonArray append comma-separated members to a body
 * that starts with its opening bracket, which Close ends; Raw values are appended as given.
 */
#include "core/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/text_encoding.h"

namespace qv {

std::string JsonString(std::string_view gbk) {
  const std::string utf8 = GbkToUtf8(gbk);
  std::string out = "\"";
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string JsonNumber(double value) {
  if (!std::isfinite(value)) return "null";
  char text[32];
  // Without a format, to_chars writes the shortest text that reads back to the same double.
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

JsonObject& JsonObject::Key(std::string_view key) {
  // The body is only "{" until the first member, so a size above one means a comma must come
  // first.
  if (body_.size() > 1) body_ += ",";
  body_ += "\"";
  body_ += key;
  body_ += "\":";
  return *this;
}

JsonObject& JsonObject::Text(std::string_view key, std::string_view gbk) {
  Key(key).body_ += JsonString(gbk);
  return *this;
}

JsonObject& JsonObject::Int(std::string_view key, int64_t value) {
  Key(key).body_ += std::to_string(value);
  return *this;
}

JsonObject& JsonObject::Real(std::string_view key, double value) {
  Key(key).body_ += JsonNumber(value);
  return *this;
}

JsonObject& JsonObject::Bool(std::string_view key, bool value) {
  Key(key).body_ += value ? "true" : "false";
  return *this;
}

JsonObject& JsonObject::Raw(std::string_view key, std::string_view json) {
  Key(key).body_ += json;
  return *this;
}

JsonArray& JsonArray::Next() {
  if (body_.size() > 1) body_ += ",";
  return *this;
}

JsonArray& JsonArray::Int(int64_t value) {
  Next().body_ += std::to_string(value);
  return *this;
}

JsonArray& JsonArray::Raw(std::string_view json) {
  Next().body_ += json;
  return *this;
}

}  // namespace qv
