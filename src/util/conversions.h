// Number <-> text conversions with the exact digits, rounding and parsing every shown or
// written figure relies on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

std::string IntText(int32_t value);
std::string ByteText(uint8_t value);

// "%.13g" with a three-digit exponent: 12.0 -> "12", 1e-5 -> "1e-005", 1e13 -> "1e+013".
std::string RealText(double value);

// Half away from zero after a 1e-12 nudge, so 2.675 -> 2.68; places may be negative.
double RoundHalfAway(double value, int32_t places);

// RoundHalfAway, RealText, then zero-padded to exactly `places` decimals.
std::string FixedText(double value, int32_t places);

// Leading decimal number after full-width forms are folded to ASCII and leading white
// space is skipped; 0 when there is none. TextToInt wraps modulo 2^32 on long inputs.
int32_t TextToInt(std::string_view text);
double TextToReal(std::string_view text);

// Truncation toward zero.
int32_t RealToInt(double value);

// The bytes up to the first zero byte, or all of them.
std::string BytesToText(std::string_view bytes);

}  // namespace qv
