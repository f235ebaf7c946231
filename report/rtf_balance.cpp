// Closes the RTF groups a report leaves open, the writer's last step.
#include "report/rtf_balance.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "toolkit/fields.h"

namespace report {
namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Given text[i] == '\' starting "\bin" as a whole control word, the position just after
// its binary data: the parameter, one delimiting space, then that many raw bytes.
size_t SkipBinaryData(std::string_view text, size_t i) {
  size_t j = i + 4;
  const bool negative = j < text.size() && text[j] == '-';
  if (negative) ++j;
  uint64_t count = 0;
  while (j < text.size() && IsDigit(text[j])) {
    if (count < text.size()) count = count * 10 + static_cast<uint64_t>(text[j] - '0');
    ++j;
  }
  if (j < text.size() && text[j] == ' ') ++j;
  if (negative) return j;
  const size_t left = text.size() - j;
  return count >= left ? text.size() : j + static_cast<size_t>(count);
}

// A word with the top bit set in each byte of `word` that equals `byte` (and perhaps in
// bytes above such a one): non-zero exactly when some byte equals it.
uint64_t BytesEqual(uint64_t word, char byte) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  const uint64_t x = word ^ (kOnes * static_cast<uint8_t>(byte));
  return (x - kOnes) & ~x & (kOnes * 0x80);
}

// The position of the first "{", "}" or "\" at or after i; text.size() when there is none.
// Reports are long runs of plain text and picture hex digits, or dense rows of control
// words: a few bytes are looked at one by one, then eight bytes at a time.
size_t NextSpecial(std::string_view text, size_t i) {
  const auto special = [](char c) { return c == '{' || c == '}' || c == '\\'; };
  for (const size_t stop = std::min(i + 8, text.size()); i < stop; ++i) {
    if (special(text[i])) return i;
  }
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + i, sizeof word);
    if ((BytesEqual(word, '{') | BytesEqual(word, '}') | BytesEqual(word, '\\')) != 0) break;
  }
  while (i < text.size() && !special(text[i])) ++i;
  return i;
}

}  // namespace

int64_t OpenRtfGroups(std::string_view text) {
  int64_t open = 0;
  size_t i = 0;
  while ((i = NextSpecial(text, i)) < text.size()) {
    const char c = text[i];
    if (c == '{') {
      ++open;
    } else if (c == '}') {
      --open;
    } else if (c == '\\' && i + 1 < text.size()) {
      const char next = text[i + 1];
      if (next == '{' || next == '}' || next == '\\') {
        i += 2;
        continue;
      }
      if (next == 'b' && text.compare(i + 1, 3, "bin") == 0 && (i + 4 >= text.size() || !IsLetter(text[i + 4]))) {
        i = SkipBinaryData(text, i);
        continue;
      }
    }
    ++i;
  }
  return open;
}

std::string ClosingBraces(std::string_view text) {
  if (text.compare(0, 5, "{\\rtf") != 0) return {};
  const int64_t open = OpenRtfGroups(text);
  if (open <= 0) return {};
  if (static_cast<uint64_t>(open) + text.size() > toolkit::kMaxTextLength) throw std::bad_alloc();
  return std::string(static_cast<size_t>(open), '}');
}

}  // namespace report
