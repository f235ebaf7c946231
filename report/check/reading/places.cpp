// Places of offsets: line ends counted from the nearest place asked for before.
#include "report/check/reading/places.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace report::check {
namespace {

// The line ends in text, counted eight bytes at a time in eight words side by side: a template
// has one every few dozen bytes, and finding them one by one took a large part of a check. The
// words side by side are one loop the compiler can turn into vector instructions; a 32-bit
// build without them counts as fast as word by word.
int32_t CountLineEnds(std::string_view text) {
  constexpr uint64_t kEachByte = 0x0101010101010101;
  constexpr uint64_t kLowBits = 0x7F7F7F7F7F7F7F7F;
  constexpr uint64_t kEveryOtherByte = 0x00FF00FF00FF00FF;
  constexpr size_t kWords = 8;
  constexpr size_t kBlock = kWords * sizeof(uint64_t);
  constexpr size_t kMostBlocks = 255;  // before a byte of a word's count could overflow
  size_t count = 0;
  size_t at = 0;
  while (text.size() - at >= kBlock) {
    // Each byte of ones[w] counts the line ends at its place in word w of each block.
    uint64_t ones[kWords] = {};
    const size_t blocks = std::min((text.size() - at) / kBlock, kMostBlocks);
    for (size_t block = 0; block < blocks; ++block, at += kBlock) {
      uint64_t words[kWords];
      std::memcpy(words, text.data() + at, sizeof words);
      for (size_t w = 0; w < kWords; ++w) {
        const uint64_t zero_at_line_end = words[w] ^ (kEachByte * '\n');
        // The high bit of each byte that is zero, and no other bit: no carry crosses a byte.
        const uint64_t zeros = ~(((zero_at_line_end & kLowBits) + kLowBits) | zero_at_line_end | kLowBits);
        ones[w] += zeros >> 7;
      }
    }
    for (uint64_t counts : ones) {
      // The eight byte counts added in pairs, then the four pairs in the top 16 bits.
      counts = (counts & kEveryOtherByte) + ((counts >> 8) & kEveryOtherByte);
      count += static_cast<size_t>((counts * 0x0001000100010001) >> 48);
    }
  }
  for (; at < text.size(); ++at) count += text[at] == '\n' ? 1 : 0;
  return static_cast<int32_t>(count);
}

}  // namespace

Place Places::At(int64_t offset) const {
  if (!count_lines_) return Place{offset, 0, 0};
  // The line ends before the offset count; counting goes on from the last place asked for at
  // or before this one.
  const size_t end = std::min(static_cast<size_t>(offset), text_.size());
  const auto after =
      std::upper_bound(marks_.begin(), marks_.end(), end, [](size_t at, const Mark& mark) { return at < mark.end; });
  const size_t kept_end = (after - 1)->end;
  Mark mark = last_.end <= end && last_.end > kept_end ? last_ : *(after - 1);
  // Only the stretch up to the offset is searched: a text without line ends must not be read to
  // its end for every place asked for.
  // Counted in one sweep, not found one by one: a template has a line end every few dozen bytes.
  const std::string_view stretch = text_.substr(mark.end, end - mark.end);
  const size_t last_end = stretch.rfind('\n');
  if (last_end != std::string_view::npos) {
    mark.line += CountLineEnds(stretch.substr(0, last_end + 1));
    mark.line_start = mark.end + last_end + 1;
  }
  mark.end = end;
  last_ = mark;
  if (end >= kept_end + kMarkSpacing) marks_.insert(after, mark);
  return Place{offset, mark.line, static_cast<int32_t>(offset - static_cast<int64_t>(mark.line_start)) + 1};
}

}  // namespace report::check
