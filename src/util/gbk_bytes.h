// Which bytes of a GBK text begin a double-byte character: two questions with two answers,
// asked here only.
#pragma once

namespace qv {

// A lead byte of code page 936 as the platform reads it: 0x81..0xFE, the byte after it being
// the character's second byte (which may be 0x5C, a backslash, or an ASCII letter). 0x80 and
// 0xFF stand alone. Wherever a text must be split the way the platform splits it (a path at
// its separators, a time pattern at its picture letters), this is the test.
inline constexpr bool IsGbkLeadByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x81 && byte <= 0xFE;
}

// The unit of the program's text operations: any byte of 0x80 and above begins a double-byte
// unit, so that searching, replacing, splitting and folding treat every non-ASCII byte alike
// and a match never begins on a second byte.
inline constexpr bool BeginsDoubleByteUnit(char c) { return static_cast<unsigned char>(c) >= 0x80; }

}  // namespace qv
