// Tests of reading numbers from text, decimal, hexadecimal and mask text, rounding and the minimum.
#include "toolkit/numbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "toolkit/numbers_internal.h"

namespace toolkit {
namespace {

using namespace std::string_literals;

constexpr double kInf = std::numeric_limits<double>::infinity();

// Exact text of a double, sign of zero included, for failure messages.
std::string Exact(double value) {
  // The longest finite "%a" text of a 64-bit double, such as -0x1.fffffffffffffp+1023, fits well
  // within this.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%a", value);
  return buffer;
}

// Equal to the last bit, so 0 and -0 are told apart.
void ExpectSame(double actual, double expected, const std::string& what) {
  // Comparing the doubles themselves would accept 0 for -0. Comparing the bits also lets a NaN
  // equal itself.
  EXPECT_EQ(std::bit_cast<uint64_t>(actual), std::bit_cast<uint64_t>(expected))
      << what << ": got " << Exact(actual) << ", want " << Exact(expected);
}

struct ReadCase {
  std::string text;
  double value;
};

void ExpectReads(const ReadCase& c) { ExpectSame(TextToNumber(c.text), c.value, "text \"" + c.text + "\""); }

// The longest start of the text that forms a number is read and the rest ignored, so "1.2.3" is
// 1.2 and "1e+" is 1, its exponent having no digits. A minus sign counts even when no digits
// follow it directly: "- 2" gives -0, while "+-1" gives plain 0.
TEST(TextToNumber, DecimalForm) {
  // The literals with a zero byte are written in two parts on purpose. In one part, the digits
  // after \0 would be taken into the octal escape, and "\012" would be a line feed.
  const ReadCase cases[] = {
      {"12", 12},
      {"  12", 12},
      {"\t\r\n 12", 12},
      {"+2", 2},
      {"-2", -2},
      {"1.5", 1.5},
      {"-.5", -0.5},
      {".5", 0.5},
      {"5.", 5},
      {"1,5", 1},
      {"1e3", 1000},
      {"1E3", 1000},
      {"1d3", 1000},
      {"1D-2", 0.01},
      {"1e", 1},
      {"1e+", 1},
      {"1e--2", 1},
      {"2.5", 2.5},
      {"1.5abc", 1.5},
      {"1 000", 1},
      {"1.2.3", 1.2},
      {"12e1x", 120},
      {"00012", 12},
      {"0.000123", 0.000123},
      {"1.5E+2", 150},
      {"+.5e1", 5},
      // No number at all, or a sign not touching its digits.
      {"abc", 0},
      {"", 0},
      {"   ", 0},
      {"++1", 0},
      {"+-1", 0},
      {".", 0},
      {"e5", 0},
      {"- 2", -0.0},
      {"-&H10", -0.0},
      {"-0", -0.0},
      {"-0.000", -0.0},
      {"-.", -0.0},
      {"0e5000", 0},
      // Only spaces, tabs, CR and LF are skipped in front.
      {"\v12", 0},
      {"\0"
       "12"s,
       0},
      {"12\0"
       "3"s,
       12},
  };
  for (const ReadCase& c : cases) ExpectReads(c);
}

// The double nearest to the decimal value, including inputs where scaling in
// extended precision and then storing rounds twice to the wrong neighbour.
TEST(TextToNumber, NearestDouble) {
  // 9007199254740993 is 2^53 + 1, halfway between two doubles, and goes to the even one below;
  // 2^53 + 3 goes to the even one above. In the 24-digit case, 18 digits give the value and the
  // other six just scale it.
  const ReadCase cases[] = {
      {"0.1", 0.1},
      {"1234.5678", 1234.5678},
      {"12.5", 12.5},
      {"0.3", 0.3},
      {"3.14159265358979323846", 3.141592653589793},
      {"9007199254740993", 9007199254740992.0},  // a tie: the even neighbour
      {"9007199254740995", 9007199254740996.0},
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      {"2.2250738585072014e-308", std::numeric_limits<double>::min()},
      {"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
      {"1143506246534187e14", 1.1435062465341871e+29},
      {"6008520440604289e13", 6.0085204406042894e+28},
      {"1852881811434639e19", 1.8528818114346389e+34},
      {"5379330879076748e15", 5.3793308790767474e+30},
      {"5209195192447651e16", 5.2091951924476505e+31},
      {"8.98846567431158e307", 8.98846567431158e307},
      {"123456789012345678901234", 1.2345678901234569E+23},
      // Only the first 18 significant digits count; the rest still place the point.
      {"1.000000000000000000999", 1.0},
      {"0.0000000000000000000000001234", 1.234e-25},
      {"100000000000000000000000000000", 1e29},
  };
  for (const ReadCase& c : cases) ExpectReads(c);
}

TEST(TextToNumber, BeyondTheRange) {
  // Two results stand for too large. Up to 1e4931 the value becomes infinity, but from 1e4932 on
  // it is 2^127 with the number's sign. With the exponent held at 9999, "0.", 9990 zeros and
  // "1e99999" make 10^(9999 - 9991) = 1e8. At the small end 2e-324 is below half the smallest
  // double and gives 0, while 3e-324 rounds up to it.
  const ReadCase cases[] = {
      {"1e400", kInf},
      {"-1e400", -kInf},
      {"1.7976931348623159e308", kInf},
      {"1e4931", kInf},
      {"1e5000", 0x1p127},
      {"1e4932", 0x1p127},
      {"-1e5000", -0x1p127},
      {"1e99999", 0x1p127},
      {"1e-5000", 0},
      {"-1e-5000", -0.0},
      {"1e-400", 0},
      {"2e-324", 0},
      {"3e-324", 4.9406564584124654e-324},
      {"1" + std::string(5000, '0'), 0x1p127},
      {"0." + std::string(5000, '0') + "1", 0},
      // Exponent digits are held at 9999, and the place of the point still counts.
      {"0." + std::string(9990, '0') + "1e99999", 1e8},
      {"1" + std::string(9990, '0') + "e-99999", 1e-9},
      {"0." + std::string(5100, '0') + "1e99999", kInf},
  };
  for (const ReadCase& c : cases) ExpectReads(c);
}

// Every double written with its shortest round-trip digits reads back to itself.
TEST(TextToNumber, ShortestTextReadsBack) {
  // The fixed seed makes a failing value come back on the next run.
  std::mt19937_64 random(20240601);
  for (int i = 0; i < 20000; ++i) {
    // The mask clears the sign bit, so the values are not negative. Random bits may still spell an
    // infinity or a NaN, which have no decimal digits to read back; the next line skips those.
    double value = std::bit_cast<double>(random() & 0x7FFFFFFFFFFFFFFFu);
    if (!std::isfinite(value)) continue;
    char buffer[64];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    // to_chars writes no ending zero, so the text is bounded by the pointer it returned.
    std::string text(buffer, end);
    ExpectSame(TextToNumber(text), value, text);
    // Ordinary values with up to 17 digits as well.
    double ordinary = std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 200) - 150);
    // A precision of 16 in scientific form gives 17 significant digits, one before the point and
    // 16 after, which is enough to identify a double.
    end = std::to_chars(buffer, buffer + sizeof buffer, ordinary, std::chars_format::scientific, 16).ptr;
    text.assign(buffer, end);
    ExpectSame(TextToNumber(text), ordinary, text);
  }
}

// The letter gives the radix: H is 16, B is 2, O, Q or none is 8, and reading stops at a digit
// outside it. The number of digits matters as well as the value: FFFF fills 16 bits and reads as
// signed, -1, while 0FFFF has one digit more and reads as 65535. In the same way eight F digits
// give -1.
TEST(TextToNumber, RadixForm) {
  // A suffix can change the width: "&HFFFF&" is 65535, and eight F digits need "&&" to become
  // 4294967295. Large values are rounded once, to the nearest double: hex 20000000000003 is 2^53 +
  // 3, a tie that goes to 2^53 + 4.
  const ReadCase cases[] = {
      {"&H10", 16},
      {"&h1f", 31},
      {"&HFFFF", -1},
      {"&H0FFFF", 65535},
      {"&HFFFF&", 65535},
      {"&HFFFF%", -1},
      {"&HFFFF?", 65535},
      {"&HFFFFFFFF", -1},
      {"&HFFFFFFFF&", -1},
      {"&HFFFFFFFF&&", 4294967295.0},
      {"&H7FFF", 32767},
      {"&H8000", -32768},
      {"&H8000&", 32768},
      {"&H10000", 65536},
      {"&HFFFFFFFFFFFFFFFF", -1},
      {"&HFFFFFFFFFFFFFFFF?", 0},
      {"&HFFFFFFFFFFFFFFFF&&", -1},
      {"&H10000000000000000", 0},
      {"&H010000000000000000", 0},
      {"&B101", 5},
      {"&O17", 15},
      {"&Q17", 15},
      {"&17", 15},
      {"&o17", 15},
      {"&b1111111111111111", -1},
      {"&H", 0},
      {"&", 0},
      {"&HG", 0},
      {"&H1G", 1},
      {"&8", 0},
      {"&B102", 2},
      {"  &H10", 16},
      {"&HaBcD&", 43981},
      {"&H80000000", -2147483648.0},
      {"&H100000000", 4294967296.0},
      {"&H7FFFFFFF", 2147483647},
      {"&HFFFFFFFF??", 4294967295.0},
      // Above 2^53 the value is the nearest double, ties to even.
      {"&H0FFFFFFFFFFFFFFFF", 18446744073709551616.0},
      {"&H8000000000000000", -0x1p63},
      {"&H20000000000001", 9007199254740992.0},
      {"&H20000000000003", 9007199254740996.0},
      {"&H8000000000000401", -0x1p63 + 1024},
      {"&H8000000000000200", -0x1p63},
  };
  for (const ReadCase& c : cases) ExpectReads(c);
}

struct TextCase {
  double number;
  std::string text;
};

TEST(NumberToText, Table) {
  // The first byte is a minus sign or a space, and no zero stands before the point. The value is
  // rounded to 15 digits before the form is chosen, so 999999999999999.5 becomes 1E+15. Small
  // numbers stay in plain form while 15 decimals are enough: 1.234e-12 needs exactly 15, but
  // 1.2345e-12 needs 16 and takes an exponent.
  const TextCase cases[] = {
      {0, " 0"},
      {-0.0, " 0"},
      {1, " 1"},
      {12, " 12"},
      {-3, "-3"},
      {255, " 255"},
      {0.5, " .5"},
      {-0.5, "-.5"},
      {2.5, " 2.5"},
      {1.23, " 1.23"},
      {0.1, " .1"},
      {1.0 / 3, " .333333333333333"},
      {2.0 / 3, " .666666666666667"},
      {123.456, " 123.456"},
      {12345678901234.56, " 12345678901234.6"},
      {123456789012345.6, " 123456789012346"},
      {123456789012345, " 123456789012345"},
      {1234567890123456, " 1.23456789012346E+15"},
      {1e15, " 1E+15"},
      {1e20, " 1E+20"},
      {-1e20, "-1E+20"},
      {1e100, " 1E+100"},
      {0.00001, " .00001"},
      {1.5e-7, " .00000015"},
      {1e-15, " .000000000000001"},
      {1e-16, " 1E-16"},
      {1.25e-16, " 1.25E-16"},
      {1.234e-12, " .000000000001234"},
      {1.2345e-12, " 1.2345E-12"},
      {0.000123456789012345, " 1.23456789012345E-4"},
      {-2.5e-300, "-2.5E-300"},
      {10, " 10"},
      {100, " 100"},
      // The 16th digit alone decides; a 5 there rounds to an even 15th digit.
      {1.2345678901234651, " 1.23456789012346"},
      {1.2345678901234751, " 1.23456789012348"},
      {999999999999999.5, " 1E+15"},
      {0.9999999999999999, " 1"},
      {std::numeric_limits<double>::max(), " 1.79769313486232E+308"},
      {std::numeric_limits<double>::denorm_min(), " 4.94065645841246E-324"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(NumberToText(c.number), c.text) << Exact(c.number);
}

TEST(NumberToText, ItemNumbers) {
  for (int32_t n : {1, 2, 9, 10, 99, 100, 65535, 2147483647}) {
    // The space in front is part of the result even for plain counters, so a caller that joins the
    // number to a name has to trim it.
    EXPECT_EQ(NumberToText(n), " " + std::to_string(n));
  }
}

// Whole numbers below 10^15 take a short way; it must give the exact conversion's bytes.
TEST(NumberToText, WholeNumbersMatchTheExactConversion) {
  // The values crowd around 10^15 on both sides, where the short way ends, and around powers of
  // two. Fractions and larger numbers are included because they must not be taken for short whole
  // numbers.
  const double cases[] = {0,
                          -0.0,
                          1,
                          -1,
                          2,
                          9,
                          10,
                          -123,
                          255,
                          1000,
                          65535,
                          2147483647,
                          -2147483648.0,
                          4294967296.0,
                          1e14,
                          -1e14,
                          123456789012345,
                          -123456789012345,
                          999999999999999,
                          -999999999999999,
                          999999999999998,
                          999999999999999.5,
                          1e15,
                          -1e15,
                          1e15 + 2,
                          0x1p49,
                          0x1p49 - 1,
                          0x1p49 + 1,
                          0x1p50 - 1,
                          0x1p53,
                          0x1p53 + 2,
                          1e16,
                          12.5,
                          -0.5,
                          0.999999999999,
                          1e-300};
  for (double number : cases) EXPECT_EQ(NumberToText(number), ExactNumberToText(number)) << Exact(number);
  // These are checked against literal text, since the comparison above would pass if both
  // conversions were wrong in the same way.
  EXPECT_EQ(NumberToText(-0.0), " 0");
  EXPECT_EQ(NumberToText(999999999999999), " 999999999999999");
  EXPECT_EQ(NumberToText(-123), "-123");

  // A spread over every magnitude below the limit, both signs.
  std::mt19937_64 random(15);
  for (int i = 0; i < 20000; ++i) {
    // The shift leaves 53 random bits, which a double holds exactly. Dividing by up to 2^53 and
    // cutting the fraction gives whole numbers of many sizes, down to 0.
    const double number = std::trunc(std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 54)));
    // fmod is exact and keeps the number below the limit. The sign changes with each round, so a 0
    // in an odd round is tested as -0.
    const double value = std::fmod(number, 1e15) * (i % 2 == 0 ? 1 : -1);
    // The assertion ends the test at the first difference, which keeps one mistake from printing
    // thousands of failures.
    ASSERT_EQ(NumberToText(value), ExactNumberToText(value)) << Exact(value);
  }
}

struct HexCase {
  double number;
  int32_t digits;
  std::string text;
};

TEST(HexText, Table) {
  // The number is rounded to a whole one with ties to even, so 2.5 gives 02 and 3.5 gives 04, then
  // written as 64-bit two's complement. A width keeps the low digits: 256 in two is 00. Width 0
  // means as many digits as needed, and widths above 16 give 16.
  const HexCase cases[] = {
      {0, 2, "00"},
      {10, 2, "0A"},
      {255, 2, "FF"},
      {256, 2, "00"},
      {-1, 2, "FF"},
      {2.5, 2, "02"},
      {3.5, 2, "04"},
      {0, 0, "0"},
      {255, 0, "FF"},
      {-1, 0, "FFFFFFFFFFFFFFFF"},
      {4660, 8, "00001234"},
      {4660, 20, "0000000000001234"},
      {4660, 16, "0000000000001234"},
      {4660, 1, "4"},
      {-2.5, 4, "FFFE"},
      {0x1p62, 0, "4000000000000000"},
      {-0x1p63, 0, "8000000000000000"},
      {0.5, 2, "00"},
      {0.51, 2, "01"},
  };
  for (const HexCase& c : cases) EXPECT_EQ(HexText(c.number, c.digits), c.text) << Exact(c.number) << ", " << c.digits;
  // Every byte, as a picture is embedded.
  for (int i = 0; i < 256; ++i) {
    // Two digits and the ending zero that snprintf writes.
    char expected[3];
    std::snprintf(expected, sizeof expected, "%02X", i);
    EXPECT_EQ(HexText(i, 2), expected);
  }
}

// One number under both masks: the first gives exactly two decimals, the second two to six, with
// zeros after the second decimal dropped.
struct MaskCase {
  double number;
  std::string two;  // "#.00"
  std::string six;  // "#.00####"
};

TEST(FormatNumber, SystemMasks) {
  // The rounding looks at the double's real value. The double written 1.005 lies just below it and
  // gives 1.00, while the one written 0.005 lies just above and gives 0.01. True ties go to the
  // even digit: 0.125 gives 0.12 and 0.375 gives 0.38. A negative number that rounds to zero keeps
  // its minus sign, but -0 itself and NaN print as 0.00.
  const MaskCase cases[] = {
      {0, "0.00", "0.00"},
      {-0.0, "0.00", "0.00"},
      {0.5, "0.50", "0.50"},
      {-0.5, "-0.50", "-0.50"},
      {1.5, "1.50", "1.50"},
      {2, "2.00", "2.00"},
      {-3, "-3.00", "-3.00"},
      {1.005, "1.00", "1.005"},
      {0.005, "0.01", "0.005"},
      {0.015, "0.01", "0.015"},
      {0.125, "0.12", "0.125"},
      {0.375, "0.38", "0.375"},
      {2.675, "2.67", "2.675"},
      {12.345678, "12.35", "12.345678"},
      {1.23456789, "1.23", "1.234568"},
      {0.1234567, "0.12", "0.123457"},
      {123456.789, "123456.79", "123456.789"},
      {1234.5678, "1234.57", "1234.5678"},
      {359.999, "360.00", "359.999"},
      {99.995, "100.00", "99.995"},
      {0.00001, "0.00", "0.00001"},
      {-0.0000004, "-0.00", "-0.00"},
      {-0.0000006, "-0.00", "-0.000001"},
      {-7.6e-16, "-0.00", "-0.00"},
      {1e20, "100000000000000000000.00", "100000000000000000000.00"},
      {1.2345678901234568e18, "1234567890123456770.00", "1234567890123456770.00"},
      {-0.004, "-0.00", "-0.004"},
      {0.0000005, "0.00", "0.00"},
      {0.0000004999, "0.00", "0.00"},
      {9.999999, "10.00", "9.999999"},
      {0.9999995, "1.00", "1.00"},
      {0.0049999, "0.00", "0.005"},
      {std::nan(""), "0.00", "0.00"},
      {-std::nan(""), "0.00", "0.00"},
      {std::numeric_limits<double>::denorm_min(), "0.00", "0.00"},
  };
  for (const MaskCase& c : cases) {
    EXPECT_EQ(FormatNumber(c.number, "#.00"), c.two) << Exact(c.number);
    EXPECT_EQ(FormatNumber(c.number, "#.00####"), c.six) << Exact(c.number);
  }
}

TEST(FormatNumber, Infinity) {
  // Infinity prints as a fixed run of 999 digits. With the point and two decimals that makes 1002
  // bytes, and a minus sign adds one more, so a caller cannot count on short results.
  const std::string whole = std::string(19, '9') + std::string(980, '0');
  for (const char* mask : {"#.00", "#.00####"}) {
    EXPECT_EQ(FormatNumber(kInf, mask), whole + ".00") << mask;
    EXPECT_EQ(FormatNumber(-kInf, mask), "-" + whole + ".00") << mask;
  }
  EXPECT_EQ(FormatNumber(kInf, "#.00").size(), 1002u);
}

TEST(FormatNumber, OtherMasks) {
  struct Case {
    double number;
    std::string mask;
    std::string text;
  };
  // A 0 in the mask forces a digit and a # shows one if it is there, so 5 under "00.00" is 05.00.
  // A later 0 also forces the decimals before it: "0.0#0" gives 1.230. The point goes when no
  // decimals remain. An empty mask works like "#", and other letters are passed over. The minus
  // sign of a result rounded to zero stays under "#.##" but goes under "#".
  const Case cases[] = {
      {2.5, "#", "2"},        {3.5, "#", "4"},          {-0.4, "#", "0"},         {-0.6, "#", "-1"},
      {0.4, "#", "0"},        {1234, "#", "1234"},      {2, "#.##", "2"},         {2.5, "#.##", "2.5"},
      {-0.001, "#.##", "-0"}, {0.125, "#.0", "0.1"},    {0.15, "#.000", "0.150"}, {5, "00.00", "05.00"},
      {123, "0", "123"},      {1.23, "0.0#0", "1.230"}, {1.5, "", "2"},           {7.25, "x#.0y0", "7.25"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatNumber(c.number, c.mask), c.text) << Exact(c.number) << " " << c.mask;
}

TEST(RoundToInteger, Table) {
  struct Case {
    double number;
    int32_t whole;
  };
  // This is also the proper result for -2147483648, so the returned value alone does not tell a
  // caller that the number was out of range.
  constexpr int32_t kIndefinite = std::numeric_limits<int32_t>::min();
  // The range is judged after rounding: 2147483647.4 still fits, while 2147483647.5 rounds to 2^31
  // and does not. The case just below 0.5 catches rounding done by adding 0.5, which would reach
  // 1. 4503599627370497 is 2^52 + 1, whose low 32 bits are 1, so plain cutting would show.
  const Case cases[] = {
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {3.5, 4},
      {-2.5, -2},
      {-0.6, -1},
      {-0.5, 0},
      {-1.5, -2},
      {0.49999999999999994, 0},
      {0, 0},
      {-0.0, 0},
      {1e10, kIndefinite},
      {-1e10, kIndefinite},
      {2147483647, 2147483647},
      {2147483647.4, 2147483647},
      {2147483647.5, kIndefinite},
      {-2147483648.0, -2147483648},
      {-2147483648.5, -2147483648},
      {-2147483647.5, -2147483648},
      {kInf, kIndefinite},
      {-kInf, kIndefinite},
      {std::nan(""), kIndefinite},
      {4503599627370497.0, kIndefinite},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundToInteger(c.number), c.whole) << Exact(c.number);
}

TEST(MinOf, Table) {
  // The same pair is tried in both orders, because a function that returned one fixed argument
  // would pass one of them.
  EXPECT_EQ(MinOf(1, 2), 1);
  EXPECT_EQ(MinOf(2, 1), 1);
  EXPECT_EQ(MinOf(-1, 5), -1);
  EXPECT_EQ(MinOf(3, 3), 3);
  EXPECT_EQ(MinOf(-kInf, 0), -kInf);
}

}  // namespace
}  // namespace toolkit
