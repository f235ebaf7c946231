// Decimal and hexadecimal digits, read and written the one way every part of the system does.
#pragma once

#include <string_view>

namespace toolkit {

// Whether c is one of the ASCII digits 0 to 9; no locale is consulted.
// Example: IsDigit('7') is true; IsDigit('a') and IsDigit('\xB2') are false.
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The hexadecimal digits, upper case, by value: kHexDigits[n] writes n for n < 16.
// Example: kHexDigits[11] == 'B'.
inline constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// The value of a hexadecimal digit (either case), -1 for any other byte.
// Example: HexDigitValue('b') == 11; HexDigitValue('G') == -1.
constexpr int HexDigitValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace toolkit
