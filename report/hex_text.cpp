// Bytes as hex text: sixteen bytes at a time with SSE2 where the compiler targets it, else
// (and for the last few bytes) one lookup in a table of 256 digit pairs per byte.
#include "report/hex_text.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "toolkit/digits.h"

namespace report {
namespace {

// Entry i is the two-digit upper-case hex text of i; the compiler builds it.
struct DigitPairs {
  char digits[512];
  constexpr DigitPairs() : digits() {
    for (int i = 0; i < 256; ++i) {
      digits[2 * i] = toolkit::kHexDigits[i >> 4];
      digits[2 * i + 1] = toolkit::kHexDigits[i & 15];
    }
  }
};
constexpr DigitPairs kPairs;

// Bytes converted at a time into a buffer that stays in the cache before it is appended.
constexpr std::size_t kBytesPerHexBuffer = 8192;

}  // namespace

void WriteHex(std::string_view bytes, char* out) {
#if defined(__SSE2__)
  // Each half byte n becomes '0' + n, plus 7 more when it is above 9 ('A' is '9' + 8), and the
  // high and low digits are interleaved.
  const __m128i low_half = _mm_set1_epi8(0x0F);
  const auto digits = [](__m128i halves) {
    const __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(halves, _mm_set1_epi8(9)), _mm_set1_epi8(7));
    return _mm_add_epi8(_mm_add_epi8(halves, _mm_set1_epi8('0')), letters);
  };
  for (; bytes.size() >= 16; bytes.remove_prefix(16), out += 32) {
    const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data()));
    const __m128i high = digits(_mm_and_si128(_mm_srli_epi16(sixteen, 4), low_half));
    const __m128i low = digits(_mm_and_si128(sixteen, low_half));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(high, low));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi8(high, low));
  }
#endif
  for (const char byte : bytes) {
    std::memcpy(out, kPairs.digits + 2 * static_cast<unsigned char>(byte), 2);
    out += 2;
  }
}

void AppendHex(std::string& out, std::string_view bytes) {
  char hex[2 * kBytesPerHexBuffer];
  for (std::size_t at = 0; at < bytes.size(); at += kBytesPerHexBuffer) {
    const std::string_view piece = bytes.substr(at, kBytesPerHexBuffer);
    WriteHex(piece, hex);
    out.append(hex, 2 * piece.size());
  }
}

}  // namespace report
