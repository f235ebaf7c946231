// Numbers read from and written as text: decimal and radix reading, decimal, hexadecimal and mask writing.
#include "toolkit/numbers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "toolkit/digits.h"
#include "toolkit/fpu.h"
#include "toolkit/numbers_internal.h"

namespace toolkit {
namespace {

// An unsigned whole number, 32-bit words lowest first, no zero word on top. Decimal text
// and doubles are converted through it, so every conversion is exact integer work and no
// rounding mode or precision setting can change a result. Its words live in the object,
// never on the heap: reading a number needs no memory, so a table line's row count can be
// read even when memory has run out. The largest values it holds are below 2^2560 (a
// double's 53 bits times 5^1074, for the exact digits of the smallest subnormal).
class BigNumber {
 public:
  static constexpr size_t kWords = 96;

  explicit BigNumber(uint64_t value) {
    for (; value != 0; value >>= 32) Push(static_cast<uint32_t>(value));
  }

  bool IsZero() const { return size_ == 0; }

  int BitLength() const {
    if (size_ == 0) return 0;
    return static_cast<int>(32 * (size_ - 1) + std::bit_width(words_[size_ - 1]));
  }

  bool Bit(int index) const {
    size_t word = static_cast<size_t>(index) / 32;
    return word < size_ && ((words_[word] >> (index % 32)) & 1) != 0;
  }

  // *this = *this * factor + addend.
  void MultiplyAdd(uint32_t factor, uint32_t addend) {
    uint64_t carry = addend;
    for (size_t i = 0; i < size_; ++i) {
      uint64_t product = uint64_t{words_[i]} * factor + carry;
      words_[i] = static_cast<uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) Push(static_cast<uint32_t>(carry));
  }

  void MultiplyPower(uint32_t base, int exponent) {
    for (int i = 0; i < exponent; ++i) MultiplyAdd(base, 0);
  }

  // *this = *this / divisor; gives the remainder.
  uint32_t DivideSmall(uint32_t divisor) {
    uint64_t rest = 0;
    for (size_t i = size_; i-- > 0;) {
      uint64_t part = (rest << 32) | words_[i];
      words_[i] = static_cast<uint32_t>(part / divisor);
      rest = part % divisor;
    }
    Trim();
    return static_cast<uint32_t>(rest);
  }

  void ShiftLeft(int bits) {
    if (IsZero() || bits <= 0) return;
    const size_t whole_words = static_cast<size_t>(bits / 32);
    Reserve(size_ + whole_words);
    std::copy_backward(words_.begin(), words_.begin() + static_cast<std::ptrdiff_t>(size_),
                       words_.begin() + static_cast<std::ptrdiff_t>(size_ + whole_words));
    std::fill_n(words_.begin(), whole_words, 0u);
    size_ += whole_words;
    int part = bits % 32;
    if (part == 0) return;
    uint32_t carry = 0;
    for (size_t i = 0; i < size_; ++i) {
      uint32_t out = words_[i] >> (32 - part);
      words_[i] = (words_[i] << part) | carry;
      carry = out;
    }
    if (carry != 0) Push(carry);
  }

  int Compare(const BigNumber& other) const {
    if (size_ != other.size_) return size_ < other.size_ ? -1 : 1;
    for (size_t i = size_; i-- > 0;) {
      if (words_[i] != other.words_[i]) return words_[i] < other.words_[i] ? -1 : 1;
    }
    return 0;
  }

  // *this -= other, where other is not larger.
  void Subtract(const BigNumber& other) {
    int64_t borrow = 0;
    for (size_t i = 0; i < size_; ++i) {
      int64_t part = int64_t{words_[i]} - borrow - (i < other.size_ ? other.words_[i] : 0);
      borrow = part < 0 ? 1 : 0;
      words_[i] = static_cast<uint32_t>(part + (borrow << 32));
    }
    Trim();
  }

  // Decimal digits without leading zeros; "0" for zero.
  std::string ToDecimal() const {
    BigNumber rest = *this;
    std::string reversed;
    while (!rest.IsZero()) {
      uint32_t chunk = rest.DivideSmall(1000000000);
      for (int i = 0; i < 9; ++i, chunk /= 10) reversed.push_back(static_cast<char>('0' + chunk % 10));
    }
    reversed.erase(reversed.find_last_not_of('0') + 1);
    if (reversed.empty()) return "0";
    return std::string(reversed.rbegin(), reversed.rend());
  }

 private:
  // Growing past kWords would be a fault in the bound above, never an input's doing.
  static void Reserve(size_t words) {
    if (words > kWords) std::abort();
  }
  void Push(uint32_t word) {
    Reserve(size_ + 1);
    words_[size_++] = word;
  }
  void Trim() {
    while (size_ != 0 && words_[size_ - 1] == 0) --size_;
  }

  std::array<uint32_t, kWords> words_{};
  size_t size_ = 0;
};

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The double nearest to (q + f) * 2^exp2, ties to even, where the fraction f lies
// in [0, 1) and is non-zero exactly when `inexact`. Too small gives 0, too large infinity.
double NearestDouble(uint64_t q, bool inexact, int exp2) {
  // At most 60 bits, so the shifts below stay inside 64.
  for (; q >> 60 != 0; q >>= 1, ++exp2) inexact = inexact || (q & 1) != 0;
  if (q == 0) return 0.0;
  // 53 bits are kept, fewer where the result is subnormal.
  int drop = std::max(static_cast<int>(std::bit_width(q)) - 53, -1074 - exp2);
  if (drop > 61) return 0.0;  // below half the smallest subnormal
  if (drop > 0) {
    uint64_t half = uint64_t{1} << (drop - 1);
    uint64_t rest = q & ((half << 1) - 1);
    q >>= drop;
    exp2 += drop;
    if (rest > half || (rest == half && (inexact || (q & 1) != 0))) ++q;
    if (q == 0) return 0.0;
  }
  constexpr uint64_t kHidden = uint64_t{1} << 52;
  for (; q >= 2 * kHidden; q >>= 1) ++exp2;  // only 2^53 after a carry, so exact
  for (; q < kHidden && exp2 > -1074; q <<= 1) --exp2;
  if (q < kHidden) return std::bit_cast<double>(q);  // subnormal: exp2 is -1074
  int biased = exp2 + 52 + 1023;
  if (biased >= 2047) return kInfinity;
  return std::bit_cast<double>((uint64_t(biased) << 52) | (q - kHidden));
}

// The double nearest to digits * 10^exp10, for exponents near the double range.
double ScaleByPowerOfTen(uint64_t digits, int exp10) {
  // A whole number below 2^53 is exact as it is; reading one (a row count) needs no memory.
  constexpr uint64_t kExactLimit = uint64_t{1} << 53;
  if (exp10 >= 0 && exp10 <= 15) {
    uint64_t power = 1;
    for (int i = 0; i < exp10; ++i) power *= 10;
    if (digits <= kExactLimit / power) return static_cast<double>(digits * power);
  }
  BigNumber numerator(digits);
  BigNumber denominator(1);
  if (exp10 >= 0) {
    numerator.MultiplyPower(10, exp10);
  } else {
    denominator.MultiplyPower(10, -exp10);
  }
  // Scaled so that the quotient has 57 or 58 bits: enough to round, and it fits 64.
  int shift = 57 - (numerator.BitLength() - denominator.BitLength());
  numerator.ShiftLeft(shift);
  denominator.ShiftLeft(-shift);
  BigNumber rest(0);
  uint64_t quotient = 0;
  for (int i = numerator.BitLength() - 1; i >= 0; --i) {
    rest.MultiplyAdd(2, numerator.Bit(i) ? 1 : 0);
    quotient <<= 1;
    if (rest.Compare(denominator) >= 0) {
      rest.Subtract(denominator);
      quotient |= 1;
    }
  }
  return NearestDouble(quotient, !rest.IsZero(), -shift);
}

// The decimal form: sign, digits with at most one point, an optional exponent.
double ReadDecimal(std::string_view text) {
  size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';

  uint64_t digits = 0;  // the first 18 significant digits
  int used = 0;
  int64_t point = 0;  // significant digits before the point, less zeros after it: value = 0.ddd * 10^point
  bool significant = false;
  bool seen_point = false;
  for (; pos < text.size(); ++pos) {
    char c = text[pos];
    if (c == '.' && !seen_point) {
      seen_point = true;
      continue;
    }
    if (!IsDigit(c)) break;
    significant = significant || c != '0';
    if (!significant) {
      if (seen_point) --point;
      continue;
    }
    if (!seen_point) ++point;
    if (used < 18) {
      digits = digits * 10 + static_cast<uint64_t>(c - '0');
      ++used;
    }
  }

  int exponent = 0;
  if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e' || text[pos] == 'D' || text[pos] == 'd')) {
    ++pos;
    bool negative_exponent = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative_exponent = text[pos++] == '-';
    for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
      exponent = std::min(exponent * 10 + (text[pos] - '0'), 9999);
    }
    if (negative_exponent) exponent = -exponent;
  }

  double magnitude = 0.0;
  if (significant) {
    int64_t order = point + exponent;
    if (order >= 4933) {
      magnitude = 0x1p127;  // the extended range ends here: the value is held, not overflowed
    } else if (order > 309) {
      magnitude = kInfinity;  // at least 10^309
    } else if (order >= -323) {
      // Anything below 10^-324 is under half the smallest subnormal and stays 0.
      magnitude = ScaleByPowerOfTen(digits, static_cast<int>(order) - used);
    }
  }
  return negative ? -magnitude : magnitude;
}

// The value of a digit of any base up to 16; 99 for a byte that is none.
uint64_t DigitValue(char c) {
  const int value = HexDigitValue(c);
  return value < 0 ? 99 : static_cast<uint64_t>(value);
}

double FromUnsigned(uint64_t value) { return NearestDouble(value, false, 0); }

// The radix form after "&": base letter, digits, an optional type suffix.
double ReadRadix(std::string_view text) {
  size_t pos = 0;
  uint64_t base = 8;  // without a base letter the byte is the first octal digit
  if (!text.empty()) {
    switch (text[0]) {
      case 'H':
      case 'h':
        base = 16;
        ++pos;
        break;
      case 'B':
      case 'b':
        base = 2;
        ++pos;
        break;
      case 'O':
      case 'o':
      case 'Q':
      case 'q':
        ++pos;
        break;
      default:
        break;
    }
  }
  size_t first = pos;
  uint64_t value = 0;
  bool overflow = false;
  for (; pos < text.size() && DigitValue(text[pos]) < base; ++pos) {
    uint64_t digit = DigitValue(text[pos]);
    overflow = overflow || value > (std::numeric_limits<uint64_t>::max() - digit) / base;
    value = value * base + digit;
  }
  if (pos == first || overflow) return 0.0;

  std::string_view suffix = text.substr(pos);
  bool question = suffix.starts_with('?');
  bool double_ampersand = suffix.starts_with("&&");
  bool ampersand = suffix.starts_with('&') && !double_ampersand;
  bool top_bit = (value >> 63) != 0;

  if (text[first] == '0') return FromUnsigned(value);
  if (question) return top_bit ? 0.0 : FromUnsigned(value);
  if (top_bit) return -FromUnsigned(0 - value);
  if (value > 0xFFFFFFFFu || double_ampersand) return FromUnsigned(value);
  if (value > 0xFFFFu) return static_cast<int32_t>(static_cast<uint32_t>(value));
  if (ampersand) return static_cast<double>(value);
  return static_cast<int16_t>(static_cast<uint16_t>(value));
}

// Rounds a digit string to its first `keep` digits, to nearest. A dropped part that
// starts with "5" is a tie (to even) when `tie_ignores_rest`, or when nothing but
// zeros follows it. A carry out of the top puts a "1" in front.
void RoundDigits(std::string& digits, size_t keep, bool tie_ignores_rest) {
  if (keep >= digits.size()) return;
  char next = digits[keep];
  bool beyond = !tie_ignores_rest && digits.find_first_not_of('0', keep + 1) != std::string::npos;
  digits.resize(keep);
  bool odd = keep > 0 && (digits.back() - '0') % 2 != 0;
  if (next < '5' || (next == '5' && !beyond && !odd)) return;
  size_t i = keep;
  for (; i > 0 && digits[i - 1] == '9'; --i) digits[i - 1] = '0';
  if (i == 0) {
    digits.insert(0, 1, '1');
  } else {
    ++digits[i - 1];
  }
}

// A magnitude as significant digits: the value is 0.digits * 10^point.
struct Decimal {
  std::string digits;
  int point;
};

// The magnitude of a finite number as exactly 18 significant digits, rounded to
// nearest with ties to even. Zero gives 18 zeros.
Decimal SignificantDigits(double number) {
  constexpr size_t kDigits = 18;
  uint64_t bits = std::bit_cast<uint64_t>(number);
  int biased = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  if (biased == 0 && mantissa == 0) return {std::string(kDigits, '0'), 0};
  int exp2 = biased == 0 ? -1074 : biased - 1075;
  if (biased != 0) mantissa |= uint64_t{1} << 52;

  // value = mantissa * 2^exp2 = whole * 10^-places
  BigNumber whole(mantissa);
  int places = 0;
  if (exp2 >= 0) {
    whole.ShiftLeft(exp2);
  } else {
    whole.MultiplyPower(5, -exp2);
    places = -exp2;
  }
  Decimal result{whole.ToDecimal(), 0};
  result.point = static_cast<int>(result.digits.size()) - places;
  RoundDigits(result.digits, kDigits, false);
  if (result.digits.size() > kDigits) {  // carried to a new digit: 999... became 1000...
    result.digits.pop_back();
    ++result.point;
  }
  result.digits.resize(kDigits, '0');
  return result;
}

// The nearest whole number, ties to even; false for a NaN or a value outside 64 bits.
bool RoundToWhole(double number, int64_t& whole) {
  if (!(number >= -0x1p63 && number < 0x1p63)) return false;
  double below = std::floor(number);
  double fraction = number - below;  // exact: the bits of number below its units
  whole = static_cast<int64_t>(below);
  if (fraction > 0.5 || (fraction == 0.5 && (whole & 1) != 0)) ++whole;
  return true;
}

}  // namespace

double TextToNumber(std::string_view text) {
  ScopedFpuMode mode;
  size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return 0.0;
  if (text[start] == '&') return ReadRadix(text.substr(start + 1));
  return ReadDecimal(text.substr(start));
}

std::string ExactNumberToText(double number) {
  ScopedFpuMode mode;
  if (std::isnan(number)) return " NAN";
  std::string text(1, number < 0 ? '-' : ' ');
  if (std::isinf(number)) return text + "INF";
  if (number == 0) return " 0";

  constexpr int kShown = 15;
  Decimal decimal = SignificantDigits(number);
  std::string& digits = decimal.digits;
  int point = decimal.point;
  RoundDigits(digits, kShown, true);
  if (digits.size() > kShown) {
    digits.pop_back();
    ++point;
  }
  digits.erase(digits.find_last_not_of('0') + 1);
  int count = static_cast<int>(digits.size());

  if (point >= 1 && point <= kShown) {
    if (count <= point) return text + digits + std::string(static_cast<size_t>(point - count), '0');
    return text + digits.substr(0, static_cast<size_t>(point)) + "." + digits.substr(static_cast<size_t>(point));
  }
  if (point <= 0 && count - point <= kShown) {
    return text + "." + std::string(static_cast<size_t>(-point), '0') + digits;
  }
  text += digits[0];
  if (count > 1) text += "." + digits.substr(1);
  int exponent = point - 1;
  return text + (exponent < 0 ? "E-" : "E+") + std::to_string(std::abs(exponent));
}

std::string NumberToText(double number) {
  ScopedFpuMode mode;
  // Item numbers are converted once per row and item, so whole numbers take a short
  // way. Below 10^15 a whole number has at most 15 digits and is exact in a double:
  // no rounding happens and the text is the sign byte and the plain digits.
  if (std::fabs(number) < 1e15 && number == std::trunc(number)) {
    if (number == 0) return " 0";  // negative zero too
    char digits[16];
    const auto magnitude = static_cast<int64_t>(std::fabs(number));
    char* end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
    std::string text(1, number < 0 ? '-' : ' ');
    text.append(digits, end);
    return text;
  }
  return ExactNumberToText(number);
}

std::string HexText(double number, int32_t digits) {
  ScopedFpuMode mode;
  int64_t whole = 0;
  // Out of range and NaN read as the x87 unit's "integer indefinite".
  uint64_t value = RoundToWhole(number, whole) ? static_cast<uint64_t>(whole) : uint64_t{1} << 63;
  std::string text;
  if (digits <= 0) {  // a negative count is not used; it reads as 0
    do {
      text.insert(0, 1, kHexDigits[value & 15]);
      value >>= 4;
    } while (value != 0);
    return text;
  }
  text.assign(static_cast<size_t>(std::min(digits, 16)), '0');
  for (size_t i = text.size(); i-- > 0; value >>= 4) text[i] = kHexDigits[value & 15];
  return text;
}

std::string FormatNumber(double number, std::string_view mask) {
  ScopedFpuMode mode;
  // Only "#", "0" and the first "." of the mask count; other bytes are ignored.
  size_t mask_point = mask.find('.');
  std::string_view whole_mask = mask.substr(0, mask_point);
  std::string decimal_mask;
  if (mask_point != std::string_view::npos) {
    for (char c : mask.substr(mask_point + 1)) {
      if (c == '#' || c == '0') decimal_mask += c;
    }
  }
  size_t places = decimal_mask.size();
  size_t whole_zeros = static_cast<size_t>(std::count(whole_mask.begin(), whole_mask.end(), '0'));

  // `scaled` is the number times 10^places, rounded, as digits.
  std::string scaled;
  if (std::isinf(number)) {
    // Infinity is written with a fixed whole part: 19 nines and 980 zeros.
    scaled = std::string(19, '9') + std::string(980 + places, '0');
  } else if (!std::isnan(number)) {
    Decimal decimal = SignificantDigits(number);
    int64_t keep = int64_t{decimal.point} + static_cast<int64_t>(places);
    // Below keep 0 the number is under half a unit of the last place: it rounds to 0.
    if (keep >= 0) {
      scaled = decimal.digits;
      if (keep > static_cast<int64_t>(scaled.size())) {
        scaled.resize(static_cast<size_t>(keep), '0');  // digits past the 18th read as "0"
      } else {
        RoundDigits(scaled, static_cast<size_t>(keep), false);
      }
    }
    scaled.erase(0, scaled.find_first_not_of('0'));
  }

  std::string text = number < 0 && (places > 0 || !scaled.empty()) ? "-" : "";
  if (scaled.size() < places + 1) scaled.insert(0, places + 1 - scaled.size(), '0');
  std::string whole = scaled.substr(0, scaled.size() - places);
  std::string decimals = scaled.substr(scaled.size() - places);
  if (whole.size() < whole_zeros) whole.insert(0, whole_zeros - whole.size(), '0');
  // Trailing zeros are written only in the places of "0" placeholders.
  while (!decimals.empty() && decimals.back() == '0' && decimal_mask[decimals.size() - 1] == '#') {
    decimals.pop_back();
  }
  text += whole;
  if (!decimals.empty()) text += "." + decimals;
  return text;
}

int32_t RoundToInteger(double number) {
  ScopedFpuMode mode;
  int64_t whole = 0;
  if (!RoundToWhole(number, whole) || whole < std::numeric_limits<int32_t>::min() ||
      whole > std::numeric_limits<int32_t>::max()) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(whole);
}

double MinOf(double a, double b) {
  ScopedFpuMode mode;
  return b < a ? b : a;
}

}  // namespace toolkit
