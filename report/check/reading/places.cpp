// Places of offsets: line ends counted from the nearest place asked for before.
#include "report/check/reading/places.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace report::check {
namespace {

// The line ends in text, counted eight bytes at a time: a template has one every few dozen
// bytes, and finding them one by one took a large part of a check.
int32_t CountLineEnds(std::string_view text) {
  constexpr uint64_t kEachByte = 0x0101010101010101;
  constexpr uint64_t kLowBits = 0x7F7F7F7F7F7F7F7F;
  size_t count = 0;
  size_t at = 0;
  for (; at + sizeof(uint64_t) <= text.size(); at += sizeof(uint64_t)) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + at, sizeof word);
    const uint64_t zero_at_line_end = word ^ (kEachByte * '\n');
    // The high bit of each byte that is zero, and no other bit: no carry crosses a byte. Moved
    // to the low bits and multiplied, the ones add up in the top byte.
    const uint64_t zeros = ~(((zero_at_line_end & kLowBits) + kLowBits) | zero_at_line_end | kLowBits);
    count += static_cast<size_t>(((zeros >> 7) * kEachByte) >> 56);
  }
  for (; at < text.size(); ++at) count += text[at] == '\n' ? 1 : 0;
  return static_cast<int32_t>(count);
}

}  // namespace

Place Places::At(int64_t offset) const {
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
