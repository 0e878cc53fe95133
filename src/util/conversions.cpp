#include "util/conversions.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "util/gbk_bytes.h"

namespace qv {
namespace {

// The C runtimes disagree on the exponent width of "%g" (glibc writes e-05, the Windows one
// e-005); the program's texts always carry at least three exponent digits.
std::string WidenExponent(std::string text) {
  size_t e = text.find('e');
  if (e == std::string::npos || e + 2 > text.size()) return text;
  size_t digits = e + 2;  // behind "e" and the sign
  size_t count = text.size() - digits;
  if (count < 3) text.insert(digits, 3 - count, '0');
  return text;
}

// Full-width forms of printable ASCII (A3 A1..A3 FE) become ASCII; the ideographic space,
// the wave dash and the two star signs become their ASCII look-alikes.
std::string FoldFullWidth(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    auto lead = static_cast<unsigned char>(text[i]);
    if (!BeginsDoubleByteUnit(text[i]) || i + 1 >= text.size()) {
      out.push_back(text[i]);
      continue;
    }
    auto trail = static_cast<unsigned char>(text[i + 1]);
    if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
      out.push_back(static_cast<char>(trail - 0x80));
    } else if (lead == 0xA1 && trail == 0xA1) {
      out.push_back(' ');
    } else if (lead == 0xA1 && trail == 0xAB) {
      out.push_back('~');
    } else if (lead == 0xA1 && (trail == 0xEE || trail == 0xEF)) {
      out.push_back('*');
    } else {
      out.append(text.substr(i, 2));
    }
    ++i;
  }
  return out;
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

size_t SkipSpace(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  return i;
}

size_t SkipDigits(std::string_view text, size_t i) {
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i;
}

// Length of the leading "digits[.digits][e[sign]digits]" of `text` that holds at least one
// mantissa digit, or 0 when there is none. An exponent without digits is not taken.
size_t NumberLength(std::string_view text) {
  size_t intEnd = SkipDigits(text, 0);
  size_t end = intEnd;
  if (end < text.size() && text[end] == '.') end = SkipDigits(text, end + 1);
  if (intEnd == 0 && end <= 1) return 0;
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    size_t expDigits = end + 1;
    if (expDigits < text.size() && (text[expDigits] == '+' || text[expDigits] == '-')) {
      ++expDigits;
    }
    size_t expEnd = SkipDigits(text, expDigits);
    if (expEnd > expDigits) end = expEnd;
  }
  return end;
}

}  // namespace

std::string IntText(int32_t value) { return std::to_string(value); }

std::string ByteText(uint8_t value) { return std::to_string(value); }

std::string RealText(double value) {
  if (value == 0) value = 0;  // a negative zero prints as "0", like every other zero
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.13g", value);
  return WidenExponent(buffer);
}

double RoundHalfAway(double value, int32_t places) {
  if (value == 0) return value;
  double magnitude = std::fabs(value);
  double scale = std::pow(10.0, std::abs(places));
  double scaled = places > 0 ? magnitude * scale : places < 0 ? magnitude / scale : magnitude;
  volatile double nudged = scaled + 1e-12;  // stored as a double, never kept in a wider register
  double whole = 0;
  double fraction = std::modf(nudged, &whole);
  if (fraction >= 0.5) whole += 1;
  double result = places > 0 ? whole / scale : places < 0 ? whole * scale : whole;
  return value < 0 ? -result : result;
}

std::string FixedText(double value, int32_t places) {
  std::string text = RealText(RoundHalfAway(value, places));
  if (places <= 0) return text;
  size_t point = text.find('.');
  if (point == std::string::npos) {
    text.push_back('.');
    text.append(static_cast<size_t>(places), '0');
    return text;
  }
  size_t decimals = text.size() - point - 1;
  if (decimals < static_cast<size_t>(places)) {
    text.append(static_cast<size_t>(places) - decimals, '0');
  }
  return text;
}

namespace {

// What both number readers start from: the text with full-width forms folded, leading white
// space skipped and an optional sign taken off.
struct SignedText {
  std::string folded;
  size_t start = 0;
  bool negative = false;

  explicit SignedText(std::string_view text) : folded(FoldFullWidth(text)) {
    start = SkipSpace(folded);
    if (start < folded.size() && (folded[start] == '+' || folded[start] == '-')) {
      negative = folded[start++] == '-';
    }
  }
  std::string_view rest() const { return std::string_view(folded).substr(start); }
};

}  // namespace

int32_t TextToInt(std::string_view text) {
  const SignedText number(text);
  const bool negative = number.negative;
  // Unsigned arithmetic wraps modulo 2^32 by definition, so long inputs never overflow.
  uint32_t value = 0;
  for (char c : number.rest()) {
    if (!IsDigit(c)) break;
    value = value * 10u + static_cast<uint32_t>(c - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

double TextToReal(std::string_view text) {
  const SignedText signedText(text);
  const std::string_view rest = signedText.rest();
  const bool negative = signedText.negative;
  size_t length = NumberLength(rest);
  if (length == 0) return 0;
  // strtod on an exact copy of the number: it rounds correctly, and the copy holds nothing it
  // could read differently (no "inf", no hexadecimal). The C locale's point is assumed.
  std::string number(rest.substr(0, length));
  double value = std::strtod(number.c_str(), nullptr);
  return negative ? -value : value;
}

int32_t RealToInt(double value) {
  // Out of range (and NaN) gives the processor's "integer indefinite" value, as the
  // truncating conversion instruction does, instead of undefined behaviour.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

std::string BytesToText(std::string_view bytes) {
  size_t zero = bytes.find('\0');
  return std::string(bytes.substr(0, zero));
}

}  // namespace qv
