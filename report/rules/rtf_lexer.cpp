// The RTF lexer: plain text is skipped sixteen bytes at a time with SSE2 where the compiler
// targets it, else eight, since reports are long runs of text and picture hex digits, and
// rows of control words close together.
#include "report/rules/rtf_lexer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "toolkit/digits.h"

namespace report {
namespace {

using toolkit::HexDigitValue;
using toolkit::IsDigit;

constexpr int64_t kParameterCap = 1'000'000'000'000;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsMarkup(char c) { return c == '{' || c == '}' || c == '\\'; }

#if !defined(__SSE2__)
// A word with the top bit set in each byte of `word` that equals `byte` (and perhaps in
// bytes above such a one): non-zero exactly when some byte equals it.
uint64_t BytesEqual(uint64_t word, char byte) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  const uint64_t x = word ^ (kOnes * static_cast<uint8_t>(byte));
  return (x - kOnes) & ~x & (kOnes * 0x80);
}
#endif

#if defined(__SSE2__)
// 0xFF in each of the sixteen bytes at bytes that is a "{", "}" or "\", 0 in the others.
__m128i MarkupBytes(const char* bytes) {
  const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  return _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(sixteen, _mm_set1_epi8('{')), _mm_cmpeq_epi8(sixteen, _mm_set1_epi8('}'))),
      _mm_cmpeq_epi8(sixteen, _mm_set1_epi8('\\')));
}
#endif

// The offset of the first "{", "}" or "\" at or after i; text.size() when there is none.
size_t NextMarkup(std::string_view text, size_t i) {
#if defined(__SSE2__)
  // Sixteen bytes at a time, the first markup among them found from the compare's mask.
  for (; i + 16 <= text.size(); i += 16) {
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(MarkupBytes(text.data() + i)));
    if (found != 0) return i + static_cast<size_t>(std::countr_zero(found));
  }
#else
  // A few bytes one by one (control words come close together), then eight at a time.
  for (const size_t stop = std::min(i + 8, text.size()); i < stop; ++i) {
    if (IsMarkup(text[i])) return i;
  }
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + i, sizeof word);
    if ((BytesEqual(word, '{') | BytesEqual(word, '}') | BytesEqual(word, '\\')) != 0) break;
  }
#endif
  while (i < text.size() && !IsMarkup(text[i])) ++i;
  return i;
}

// text[at] is the "\" of a control word: its letters, its number and its delimiting space,
// and for "\binN" the N bytes of data after them.
void ReadControlWord(std::string_view text, size_t at, RtfToken& token) {
  size_t i = at + 1;
  while (i < text.size() && IsLetter(text[i])) ++i;
  token.kind = RtfKind::kControlWord;
  token.name = text.substr(at + 1, i - at - 1);
  const bool negative = i + 1 < text.size() && text[i] == '-' && IsDigit(text[i + 1]);
  if (negative) ++i;
  token.has_parameter = i < text.size() && IsDigit(text[i]);
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    if (token.parameter < kParameterCap) token.parameter = token.parameter * 10 + (text[i] - '0');
  }
  if (negative) token.parameter = -token.parameter;
  if (i < text.size() && text[i] == ' ') ++i;
  if (token.name == "bin" && token.parameter > 0) {
    i += static_cast<size_t>(std::min<int64_t>(token.parameter, static_cast<int64_t>(text.size() - i)));
  }
  token.end = i;
}

}  // namespace

RtfToken RtfLexer::Next() {
  RtfToken token;
  token.begin = at_;
  if (at_ >= text_.size()) {
    token.begin = token.end = text_.size();
    return token;
  }
  const char c = text_[at_];
  if (c == '{' || c == '}') {
    token.kind = c == '{' ? RtfKind::kGroupStart : RtfKind::kGroupEnd;
    token.end = at_ + 1;
  } else if (c != '\\') {
    token.kind = RtfKind::kText;
    token.end = NextMarkup(text_, at_);
  } else if (at_ + 1 == text_.size()) {
    token.kind = RtfKind::kText;
    token.end = at_ + 1;
  } else if (IsLetter(text_[at_ + 1])) {
    ReadControlWord(text_, at_, token);
  } else {
    token.kind = RtfKind::kControlSymbol;
    token.name = text_.substr(at_ + 1, 1);
    const bool hex_byte = token.name == "'" && at_ + 3 < text_.size() && HexDigitValue(text_[at_ + 2]) >= 0 &&
                          HexDigitValue(text_[at_ + 3]) >= 0;
    token.end = at_ + (hex_byte ? 4 : 2);
  }
  at_ = token.end;
  return token;
}

namespace {

// rtf[at] is a "{", "}" or "\": counts a brace into open and gives the offset where reading goes
// on, past an escape, or past "\binN" and its data.
size_t CountMarkup(std::string_view rtf, size_t at, int64_t& open) {
  const char c = rtf[at];
  if (c != '\\') {
    open += c == '{' ? 1 : -1;
    return at + 1;
  }
  if (at + 1 < rtf.size() && IsMarkup(rtf[at + 1])) return at + 2;  // "\{", "\}" or "\\"
  if (at + 1 < rtf.size() && rtf[at + 1] == 'b' && rtf.compare(at + 1, 3, "bin") == 0) {
    RtfToken word;  // "\bin" and its data, or another word beginning so
    ReadControlWord(rtf, at, word);
    return word.end;
  }
  return at + 1;  // what follows any other "\" holds no markup until the next "{", "}" or "\"
}

}  // namespace

int64_t GroupBalance(std::string_view rtf) {
  int64_t open = 0;
  size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time, each markup byte among them taken from the compare's mask in turn.
  while (i + 16 <= rtf.size()) {
    auto found = static_cast<unsigned>(_mm_movemask_epi8(MarkupBytes(rtf.data() + i)));
    const size_t block = i;
    i += 16;
    while (found != 0) {
      const size_t next = CountMarkup(rtf, block + static_cast<size_t>(std::countr_zero(found)), open);
      if (next >= block + 16) {
        i = next;
        break;
      }
      found &= ~0u << (next - block);
    }
  }
#endif
  for (i = NextMarkup(rtf, i); i < rtf.size(); i = NextMarkup(rtf, i)) i = CountMarkup(rtf, i, open);
  return open;
}

size_t GroupEnd(std::string_view rtf, size_t at) {
  RtfLexer lexer(rtf, at);
  int64_t depth = 0;
  for (RtfToken token = lexer.Next(); token.kind != RtfKind::kEnd; token = lexer.Next()) {
    if (token.kind == RtfKind::kGroupStart) ++depth;
    if (token.kind == RtfKind::kGroupEnd && --depth == 0) return token.end;
  }
  return rtf.size();
}

}  // namespace report
