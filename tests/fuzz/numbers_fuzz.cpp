// Fuzz target: numbers as text. Any text reads as some number without harm; numbers taken
// from the input's bytes come back from their decimal, hexadecimal and masked texts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "tests/fuzz/fuzz_input.h"
#include "toolkit/numbers.h"
#include "toolkit/numbers_internal.h"

namespace {

using fuzz::Check;

bool IsHex(const std::string& text) { return text.find_first_not_of("0123456789ABCDEF") == std::string::npos; }

// A masked text: an optional "-", whole digits, ".", then between min and max decimals.
bool IsMasked(const std::string& text, size_t min_decimals, size_t max_decimals) {
  const size_t digits = text.find_first_not_of("0123456789", text.rfind('-', 0) == 0 ? 1 : 0);
  if (digits == std::string::npos || text[digits] != '.' || digits == (text[0] == '-' ? 1u : 0u)) return false;
  const std::string decimals = text.substr(digits + 1);
  return decimals.size() >= min_decimals && decimals.size() <= max_decimals &&
         decimals.find_first_not_of("0123456789") == std::string::npos;
}

void RoundTrips(double number) {
  if (!std::isfinite(number)) {
    toolkit::NumberToText(number);
    toolkit::FormatNumber(number, "#.00");
    return;
  }
  const double magnitude = std::fabs(number);
  Check(toolkit::NumberToText(number) == toolkit::ExactNumberToText(number), "NumberToText is the exact conversion");
  // 15 significant digits come back to within half a unit of the 15th digit.
  if (magnitude > 1e-300 && magnitude < 1e300) {
    const double back = toolkit::TextToNumber(toolkit::NumberToText(number));
    Check(std::fabs(back - number) <= 1e-14 * magnitude, "NumberToText reads back");
  }
  const std::string two = toolkit::FormatNumber(number, "#.00");
  const std::string six = toolkit::FormatNumber(number, "#.00####");
  Check(IsMasked(two, 2, 2) && IsMasked(six, 2, 6), "masked texts have the mask's shape");
  if (magnitude < 1e12) {
    // Half a unit of the last decimal, and the spacing of doubles near the number for the reading back.
    const double spacing = 4 * std::ldexp(magnitude, -52) + 1e-300;
    Check(std::fabs(toolkit::TextToNumber(two) - number) <= 0.005 + spacing, "#.00 is within half a hundredth");
    Check(std::fabs(toolkit::TextToNumber(six) - number) <= 0.0000005 + spacing, "#.00#### is within half a millionth");
  }
  const int32_t whole = toolkit::RoundToInteger(number);
  if (magnitude < 2147483647.0) {
    Check(std::fabs(whole - number) <= 0.5, "RoundToInteger is the nearest whole number");
  } else if (magnitude > 2147483648.0) {
    Check(whole == INT32_MIN, "RoundToInteger beyond 32 bits");
  }
  // Whole numbers that a double holds exactly come back from their hexadecimal digits.
  if (magnitude < 9007199254740992.0 && number == std::nearbyint(number)) {
    const std::string sixteen = toolkit::HexText(number, 16);
    Check(sixteen.size() == 16 && IsHex(sixteen), "HexText(n, 16) has 16 digits");
    Check(toolkit::TextToNumber("&H" + sixteen) == number, "&H and 16 digits read back, sign included");
    if (number >= 0) {
      Check(toolkit::TextToNumber("&H" + toolkit::HexText(number, 0) + "&&") == number, "&H...&& reads back");
    }
  }
}

// Input: 8 bytes of a double, 8 more, then number RS text RS mask.
void FuzzOne(fuzz::Input& input) {
  double a = 0;
  double b = 0;
  if (input.Bytes(&a, sizeof a) && input.Bytes(&b, sizeof b)) {
    RoundTrips(a);
    RoundTrips(b);
    const double smaller = toolkit::MinOf(a, b);
    if (!std::isnan(a) && !std::isnan(b)) {
      Check(smaller <= a && smaller <= b && (smaller == a || smaller == b), "MinOf");
    }
  }
  const int32_t digits = input.Number();
  const std::string text = input.Text();
  const std::string mask = input.Text();
  const double read = toolkit::TextToNumber(text);
  const std::string hex = toolkit::HexText(read, digits);
  if (digits >= 1) {
    Check(hex.size() == static_cast<size_t>(digits > 16 ? 16 : digits) && IsHex(hex), "HexText digits");
  }
  toolkit::FormatNumber(read, mask);
  toolkit::NumberToText(read);
  RoundTrips(read);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz::RunOne(data, size, FuzzOne); }
