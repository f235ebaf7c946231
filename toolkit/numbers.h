// Numbers read from and written as text, exactly, with "." as the point and never the user's locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace toolkit {

// Every conversion here is exact integer work: no rounding mode or precision setting of the
// caller changes a result, and none of them fails or throws (but for std::bad_alloc when a
// result text cannot be made). Each runs in the toolkit's own FPU mode (toolkit/fpu.h) and
// hands the caller's mode back.

// The longest number at the start of text; the rest is ignored. Never fails: text that holds
// no number reads as 0.
// - Spaces, tabs, CR and LF in front are skipped.
// - Decimal form: at most one "+" or "-" touching the digits ("- 2" is -0), digits with at most
//   one "." (a second one ends the number), then optionally "E", "e", "D" or "d", a sign and
//   digits ("1e" is 1; exponent digits beyond 9999 count as 9999). The first 18 significant
//   digits are used, later ones only place the point; the result is the double nearest to that
//   value. At 10^4933 or more it is held at 2^127 (1.7014118346046923E+38), not infinity;
//   beyond the double range below that it is infinity ("1e400"); below 10^-4933 it is 0.
// - Radix form: "&" then "H" (base 16), "B" (2), "O" or "Q" (8), either case; with none of
//   these the byte after "&" is the first octal digit ("&17" is 15). Digits of the base up to
//   the first byte that is not one; none, or more than 64 bits of them, give 0. One suffix may
//   follow: "%", "&", "&&", or one to three "?". A first digit "0" keeps the value unsigned
//   ("&H0FFFF" is 65535); with "?" it stays unsigned but is 0 when bit 63 is set; otherwise
//   bit 63 makes it negative (64-bit two's complement), a value over 32 bits or with "&&"
//   stays as it is, over 16 bits it is read as 32-bit two's complement ("&HFFFFFFFF" is -1),
//   and a 16-bit value is read as 16-bit two's complement ("&HFFFF" is -1) unless "&" follows
//   ("&HFFFF&" is 65535). A sign before "&" is not taken ("-&H10" is -0).
// Example: TextToNumber("  12.5abc") == 12.5; TextToNumber("1,5") == 1.
double TextToNumber(std::string_view text);

// A sign byte ("-" for a negative value, a space for anything else, -0 included), then the
// value rounded to 15 significant digits (the 16th digit alone decides; exactly 5 rounds the
// 15th to even), trailing zeros and a bare point dropped, no "0" before the point (" .5").
// Plain decimal while the whole part has at most 15 digits, and below 1 while the zeros after
// the point and the digits number at most 15; otherwise a mantissa, "E", a sign and the
// exponent ("1E+15", " 1.25E-16"). Infinity is " INF" or "-INF", NaN " NAN".
// Example: NumberToText(10) == " 10"; NumberToText(-0.5) == "-.5".
std::string NumberToText(double number);

// The number rounded to a whole number (ties to even) as 64-bit two's complement, in
// upper-case hexadecimal. With digits 1 to 16 exactly that many of the lowest digits, with
// leading zeros (more than 16 count as 16); with 0 (or a negative count) the significant
// digits, "0" for zero and 16 digits for a negative value. NaN and values outside 64 bits
// read as 0x8000000000000000.
// Example: HexText(255, 2) == "FF"; HexText(256, 2) == "00"; HexText(-1, 0) == "FFFFFFFFFFFFFFFF".
std::string HexText(double number, int32_t digits);

// The number written by a mask of "#" and "0" placeholders and a ".": the whole part in full
// (at least one digit, padded with zeros to the mask's "0"s before the point, never grouped,
// never an exponent), then the decimals, one per placeholder after the point, rounded from
// the number's first 18 significant digits (an exact half rounds to even). Trailing zeros in
// the places of "#" are dropped, those of "0" always written. A negative number gets "-",
// even when it rounds to 0, but for a mask with no decimals whose result is 0. Bytes of the
// mask other than "#", "0" and the first "." are ignored. Infinity writes 19 nines and 980
// zeros as its whole part; NaN reads as 0.
// Example: FormatNumber(1.5, "#.00") == "1.50"; FormatNumber(1.23456789, "#.00####") == "1.234568".
std::string FormatNumber(double number, std::string_view mask);

// The nearest whole number, ties to even (2.5 gives 2, -2.5 gives -2). A NaN, or a value
// outside the 32-bit range, gives the sentinel -2147483648.
// Example: RoundToInteger(3.5) == 4; RoundToInteger(1e10) == -2147483648.
int32_t RoundToInteger(double number);

// The smaller of a and b: b when b < a, otherwise a (so with a NaN on either side, a).
// Example: MinOf(2, 1) == 1.
double MinOf(double a, double b);

}  // namespace toolkit
