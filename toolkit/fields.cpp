// Delimited fields, search, replace, substrings and trimming.
#include "toolkit/fields.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <span>
#include <vector>

namespace toolkit {
namespace {

std::string MakeText(std::string_view piece) {
  if (piece.size() > kMaxTextLength) throw std::bad_alloc();
  return std::string(piece);
}

// Where the first few matches of a text start, enough for the usual replacement of a
// field marker or two; a replacement with more matches is done without their positions.
class FewMatches {
 public:
  static constexpr std::size_t kCapacity = 16;
  void Add(std::size_t at) { at_[size_++] = at; }
  std::size_t size() const { return size_; }
  std::size_t operator[](std::size_t i) const { return at_[i]; }

 private:
  std::array<std::size_t, kCapacity> at_;  // only the first size_ are set
  std::size_t size_ = 0;
};

// Whether a non-empty pattern stands at the 0-based offset at, where the text has room for it:
// the first byte is looked at before the rest is compared, as a call to compare at every
// position made searches slow.
bool PatternAt(std::string_view text, std::string_view pattern, std::size_t at) {
  return text[at] == pattern[0] && text.compare(at, pattern.size(), pattern) == 0;
}

// The occurrences of a non-empty pattern in a text, for the replacements' loops. Like
// string_view::find, but quick where matches are dense (a value that doubles its own marker
// puts one every few bytes) and where texts are short (a table's rows), where find's library
// calls were the whole cost: matches that stand one after another are counted together, and
// a pattern of up to eight bytes is compared as one word.
class Occurrences {
 public:
  Occurrences(std::string_view text, std::string_view pattern) : text_(text), pattern_(pattern) {
    if (pattern.size() > sizeof word_) return;
    // Byte k of memory is bits 8k up of a word on a little-endian machine, from the top down
    // on a big-endian one. Built with shifts: a short row's replacement makes one of these.
    for (std::size_t k = 0; k < pattern.size(); ++k) {
      const int shift =
          std::endian::native == std::endian::little ? 8 * static_cast<int>(k) : 8 * (7 - static_cast<int>(k));
      word_ |= uint64_t{static_cast<unsigned char>(pattern[k])} << shift;
      mask_ |= uint64_t{0xFF} << shift;
    }
  }

  // The first occurrence at or after from, or npos.
  std::size_t Next(std::size_t from) const { return Search(text_, pattern_, word_, mask_, from); }

  // How many matches stand one after another from the one at at, up to most (at least 1).
  // The next one is looked for in place first, so that matches apart cost no more than that;
  // a run of them is counted in blocks.
  std::size_t InARow(std::size_t at, std::size_t most) const {
    const std::size_t next = at + pattern_.size();
    const bool follows = next + pattern_.size() <= text_.size() && StandsAt(text_, pattern_, word_, mask_, next);
    if (follows && most > 1) [[unlikely]] {
      return CopiesAt(text_, at, pattern_.size(), most);
    }
    return 1;
  }

 private:
  static bool SameWord(const char* at, uint64_t word, uint64_t mask) {
    uint64_t bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    return ((bytes ^ word) & mask) == 0;
  }

  // Whether the pattern stands at from, where the text has room for it: compared as one word
  // where the text has room for that too, else its first byte before the rest.
  static bool StandsAt(std::string_view text, std::string_view pattern, uint64_t word, uint64_t mask,
                       std::size_t from) {
    if (mask != 0 && from + sizeof word <= text.size()) return SameWord(text.data() + from, word, mask);
    return PatternAt(text, pattern, from);
  }

  // The pattern's first byte looked for with memchr, and only then the rest. Static, with the
  // pattern's word and mask passed in, so the caller's loop keeps them in registers.
  static std::size_t Search(std::string_view text, std::string_view pattern, uint64_t word, uint64_t mask,
                            std::size_t from) {
    if (pattern.size() > text.size()) return std::string_view::npos;
    const std::size_t last = text.size() - pattern.size();  // the last position a match can start at
    while (from <= last) {
      const void* const hit = std::memchr(text.data() + from, pattern[0], last + 1 - from);
      if (hit == nullptr) break;
      from = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
      if (StandsAt(text, pattern, word, mask, from)) return from;
      ++from;
    }
    return std::string_view::npos;
  }

  std::string_view text_;
  std::string_view pattern_;
  uint64_t word_ = 0;  // a pattern of up to eight bytes, as a word read from memory holds it
  uint64_t mask_ = 0;  // the bytes of such a word that the pattern covers; 0 for longer patterns
};

// How many occurrences a replacement that grows the text by growth bytes each may have
// before the result passes kMaxTextLength.
std::size_t MostGrowingMatches(std::size_t text_size, std::size_t growth) {
  if (growth == 0) return std::numeric_limits<std::size_t>::max();
  return (kMaxTextLength - std::min(text_size, kMaxTextLength)) / growth;
}

// The occurrences of pattern in text from the one at at on (left to right, without
// overlap), counted no further than limit + 1, so that a text that cannot take the
// replacement is given up on as soon as that is known. The first few go to few.
std::size_t CountMatches(std::string_view text, std::string_view pattern, std::size_t at, std::size_t limit,
                         FewMatches* few = nullptr) {
  const Occurrences occurrences(text, pattern);
  constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();
  std::size_t count = 0;
  while (at != std::string_view::npos && count <= limit) {
    // Matches that stand one after another are counted together.
    const std::size_t copies = occurrences.InARow(at, std::min(limit - count, kNoLimit - 1) + 1);
    for (std::size_t k = 0; few != nullptr && k < copies && few->size() < FewMatches::kCapacity; ++k) {
      few->Add(at + k * pattern.size());
    }
    count += copies;
    at = occurrences.Next(at + copies * pattern.size());
  }
  return count;
}

// The length of a text with count occurrences of pattern replaced; std::bad_alloc when that
// would pass kMaxTextLength.
std::size_t ReplacedLength(std::size_t text_size, std::size_t count, std::size_t pattern_size,
                           std::size_t replacement_size) {
  std::size_t length;
  if (replacement_size < pattern_size) {
    length = text_size - count * (pattern_size - replacement_size);
  } else {
    if (count > MostGrowingMatches(text_size, replacement_size - pattern_size)) throw std::bad_alloc();
    length = text_size + count * (replacement_size - pattern_size);
  }
  if (length > kMaxTextLength) throw std::bad_alloc();
  return length;
}

// Copies count bytes to out, which lies apart from from or before it; short pieces, of which
// dense matches make many, in place.
char* CopyForward(char* out, const char* from, std::size_t count) {
  if (count > 16) {
    std::memmove(out, from, count);
  } else {
    for (std::size_t i = 0; i < count; ++i) out[i] = from[i];
  }
  return out + count;
}

// Writes copies copies of piece to out, which lies apart from it, and returns the end of what
// it wrote: the piece once, then copies of what is written so far, from a block small enough
// to stay in the cache.
char* WriteCopies(char* out, std::string_view piece, std::size_t copies) {
  constexpr std::size_t kCachedBlock = 64 * 1024;
  const std::size_t total = copies * piece.size();
  if (total == 0) return out;
  CopyForward(out, piece.data(), piece.size());
  std::size_t block = piece.size();  // always whole copies
  for (std::size_t done = block; done < total;) {
    const std::size_t n = std::min(block, total - done);
    std::memcpy(out + done, out, n);
    done += n;
    if (block < kCachedBlock) block = done;
  }
  return out + total;
}

// Writes source to out with every occurrence of pattern, from the one at at on, replaced, and
// returns how many it replaced. out may lie over source, at or before it, so long as what
// it writes stays behind what is still to be read: shrinking in place, or growing into room
// made in front of the text.
std::size_t WriteReplaced(char* out, std::string_view source, std::string_view pattern, std::string_view replacement,
                          std::size_t at) {
  const Occurrences occurrences(source, pattern);
  std::size_t from = 0;
  std::size_t count = 0;
  for (; at != std::string_view::npos; at = occurrences.Next(from)) {
    out = CopyForward(out, source.data() + from, at - from);
    // Matches that stand one after another are replaced together: once they are counted their
    // bytes are known, so what is written over them in place loses nothing still to be read.
    const std::size_t copies = occurrences.InARow(at, std::numeric_limits<std::size_t>::max());
    out =
        copies == 1 ? CopyForward(out, replacement.data(), replacement.size()) : WriteCopies(out, replacement, copies);
    from = at + copies * pattern.size();
    count += copies;
  }
  CopyForward(out, source.data() + from, source.size() - from);
  return count;
}

// string_view::rfind, but looking at the pattern's first byte before comparing the rest:
// rfind calls a comparison at every position, which made backward searches slow.
std::size_t LastOccurrence(std::string_view text, std::string_view pattern) {
  if (pattern.size() > text.size()) return std::string_view::npos;
  for (std::size_t at = text.size() - pattern.size() + 1; at-- > 0;) {
    if (PatternAt(text, pattern, at)) return at;
  }
  return std::string_view::npos;
}

// piece, or when it lies inside text a copy of it kept in copy.
std::string_view Detached(std::string_view piece, const std::string& text, std::string& copy) {
  const bool inside = !piece.empty() && std::less_equal<>()(text.data(), piece.data()) &&
                      std::less<>()(piece.data(), text.data() + text.size());
  if (!inside) return piece;
  copy = piece;
  return copy;
}

std::string_view TrimLeading(std::string_view text) {
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

std::string_view TrimTrailing(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

}  // namespace

std::string_view FieldReader::Next() { return delimiter_.empty() ? NextDefault() : NextDelimited(); }

std::string_view FieldReader::NextDelimited() {
  const std::size_t found = text_.find(delimiter_, pos_);
  if (found == std::string_view::npos) return Last(text_.substr(pos_));
  const std::string_view field = text_.substr(pos_, found - pos_);
  pos_ = found + delimiter_.size();
  return field;
}

// Comma-separated values: leading spaces skipped, a quoted field taken up to
// the next quote with the rest up to the comma dropped, an unquoted field
// taken up to the comma without its trailing spaces.
std::string_view FieldReader::NextDefault() {
  pos_ = std::min(text_.find_first_not_of(' ', pos_), text_.size());
  if (pos_ == text_.size()) return Last({});
  if (text_[pos_] == '"') {
    const std::size_t open = pos_ + 1;
    const std::size_t close = text_.find('"', open);
    if (close == std::string_view::npos) return Last(text_.substr(open));
    const std::string_view field = text_.substr(open, close - open);
    const std::size_t comma = text_.find(',', close + 1);
    if (comma == std::string_view::npos) return Last(field);
    pos_ = comma + 1;
    return field;
  }
  const std::size_t comma = text_.find(',', pos_);
  const std::string_view field = TrimTrailing(text_.substr(pos_, comma - pos_));
  if (comma == std::string_view::npos) return Last(field);
  pos_ = comma + 1;
  return field;
}

std::string_view FieldReader::Last(std::string_view field) {
  has_more_ = false;
  return field;
}

int32_t ParseCount(std::string_view text, std::string_view delimiter) {
  FieldReader reader(text, delimiter);
  int32_t count = 0;
  while (reader.HasMore()) {
    reader.Next();
    ++count;
  }
  return count;
}

std::string_view FieldView(std::string_view text, std::string_view delimiter, int32_t index) {
  int64_t wanted = index;
  if (wanted < 0) wanted += int64_t{ParseCount(text, delimiter)} + 1;
  if (wanted < 1) return {};
  FieldReader reader(text, delimiter);
  for (int64_t i = 1; reader.HasMore(); ++i) {
    const std::string_view field = reader.Next();
    if (i == wanted) return field;
  }
  return {};
}

std::string ParseField(std::string_view text, std::string_view delimiter, int32_t index) {
  return MakeText(FieldView(text, delimiter, index));
}

std::vector<std::string_view> FieldViews(std::string_view text, std::string_view delimiter) {
  std::vector<std::string_view> fields;
  FieldReader reader(text, delimiter);
  while (reader.HasMore()) fields.push_back(reader.Next());
  return fields;
}

std::vector<std::string> ParseAll(std::string_view text, std::string_view delimiter) {
  std::vector<std::string> fields;
  FieldReader reader(text, delimiter);
  while (reader.HasMore()) fields.push_back(MakeText(reader.Next()));
  return fields;
}

int32_t FindText(int32_t start, std::string_view text, std::string_view pattern) {
  if (start == 0 || text.empty()) return 0;
  const int64_t length = static_cast<int64_t>(text.size());
  if (start > 0) {
    if (pattern.empty()) return start;
    if (start > length) return 0;
    const std::size_t found = text.find(pattern, static_cast<std::size_t>(start - 1));
    return found == std::string_view::npos ? 0 : static_cast<int32_t>(found + 1);
  }
  // Backward: the last occurrence whose last byte is at or before byte E.
  const int64_t end = length + start + 1;
  if (end < 1) return 0;
  if (pattern.empty()) return static_cast<int32_t>(end);
  const std::size_t found = LastOccurrence(text.substr(0, static_cast<std::size_t>(end)), pattern);
  return found == std::string_view::npos ? 0 : static_cast<int32_t>(found + 1);
}

std::string ReplaceAll(std::string_view text, std::string_view pattern, std::string_view replacement) {
  if (pattern.empty() || pattern.size() > text.size()) return MakeText(text);
  const std::size_t first = text.find(pattern);
  if (first == std::string_view::npos) return MakeText(text);
  const std::size_t limit = replacement.size() > pattern.size()
                                ? MostGrowingMatches(text.size(), replacement.size() - pattern.size())
                                : std::numeric_limits<std::size_t>::max();
  const std::size_t count = CountMatches(text, pattern, first, limit);
  std::string result(ReplacedLength(text.size(), count, pattern.size(), replacement.size()), '\0');
  WriteReplaced(result.data(), text, pattern, replacement, first);
  return result;
}

std::string RemoveAll(std::string_view text, std::string_view pattern) { return ReplaceAll(text, pattern, {}); }

namespace {

// A new buffer for a text of size bytes, with room for it to grow as much again in place, so that
// a text that grows line after line is not copied every time (and a 32-bit address space need not
// hold two large copies for the next growth). Past an eighth of the cap the room asked for first
// is the cap, then four times the text: a text that doubles line after line is then copied once
// more at most, whatever size it began at, rather than holding a large copy beside one twice as
// large at its last doubling. Without that much memory, less room, down to what it needs.
void ReserveToGrow(std::string& buffer, std::size_t size) {
  const std::size_t rooms[] = {kMaxTextLength, 4 * size, 2 * size};
  for (const std::size_t room : std::span(rooms).subspan(size > kMaxTextLength / 8 ? 0 : 2)) {
    if (room > kMaxTextLength) continue;
    try {
      buffer.reserve(room);
      return;
    } catch (const std::bad_alloc&) {
      // less room, then
    }
  }
  buffer.reserve(size);
}

}  // namespace

int32_t ReplaceAllInPlace(std::string& text, std::string_view pattern, std::string_view replacement) {
  if (pattern.empty() || pattern.size() > text.size()) return 0;
  const std::size_t first = Occurrences(text, pattern).Next(0);
  if (first == std::string::npos) return 0;
  // A pattern or replacement that is a piece of text itself would change under the work.
  std::string own_pattern;
  std::string own_replacement;
  pattern = Detached(pattern, text, own_pattern);
  replacement = Detached(replacement, text, own_replacement);
  const std::size_t p = pattern.size();
  const std::size_t r = replacement.size();
  const std::size_t old_size = text.size();

  FewMatches few;
  if (r <= p) {
    // Shrinking, each byte written behind where it is read: from the positions of a few
    // matches, else searching as it goes.
    std::size_t count = CountMatches(text, pattern, first, FewMatches::kCapacity, &few);
    char* const data = text.data();
    if (count <= FewMatches::kCapacity) {
      std::size_t write = first;
      for (std::size_t i = 0; i < count; ++i) {
        if (r != 0) std::memcpy(data + write, replacement.data(), r);  // an empty view may have no data
        write += r;
        const std::size_t from = few[i] + p;
        const std::size_t to = i + 1 < count ? few[i + 1] : old_size;
        std::memmove(data + write, data + from, to - from);
        write += to - from;
      }
    } else {
      count = WriteReplaced(data + first, std::string_view(data + first, old_size - first), pattern, replacement, 0);
    }
    text.resize(ReplacedLength(old_size, count, p, r));
    return static_cast<int32_t>(count);
  }

  // Growing. The matches are counted first, so that a result that would pass the cap fails
  // here, having allocated nothing.
  const std::size_t count = CountMatches(text, pattern, first, MostGrowingMatches(old_size, r - p), &few);
  const std::size_t new_size = ReplacedLength(old_size, count, p, r);
  if (new_size > text.capacity()) {
    std::string grown;
    ReserveToGrow(grown, new_size);
    grown.resize(new_size);
    WriteReplaced(grown.data(), text, pattern, replacement, first);
    text.swap(grown);
  } else if (count <= FewMatches::kCapacity) {
    // Growing within the room, from the end: each byte is written after the bytes it would
    // overwrite have been moved.
    text.resize(new_size);
    char* const data = text.data();
    std::size_t source_end = old_size;
    std::size_t write_end = new_size;
    for (std::size_t i = count; i-- > 0;) {
      const std::size_t after = few[i] + p;
      const std::size_t tail = source_end - after;
      std::memmove(data + write_end - tail, data + after, tail);
      write_end -= tail;
      std::memcpy(data + write_end - r, replacement.data(), r);
      write_end -= r;
      source_end = few[i];
    }
  } else {
    // Growing within the room, with too many matches to keep: the text moves to the end of
    // its buffer and is written from the front.
    text.resize(new_size);
    char* const data = text.data();
    const std::size_t moved_by = new_size - old_size;
    std::memmove(data + moved_by, data, old_size);
    WriteReplaced(data, std::string_view(data + moved_by, old_size), pattern, replacement, first);
  }
  return static_cast<int32_t>(count);
}

std::size_t CopiesAt(std::string_view text, std::size_t at, std::size_t size, std::size_t most) {
  if (size == 0 || at > text.size() || text.size() - at < size) return 0;
  const char* const piece = text.data() + at;
  const std::size_t room = std::min(most, (text.size() - at) / size);  // the most copies there can be
  if (room == 0) return 0;
  std::size_t copies = 1;
  // The copies found so far compared with the bytes after them, doubling while they match;
  // then fewer than that many more, found in halving steps.
  while (2 * copies <= room && std::memcmp(piece + copies * size, piece, copies * size) == 0) copies *= 2;
  for (std::size_t step = copies / 2; step > 0; step /= 2) {
    if (copies + step <= room && std::memcmp(piece + copies * size, piece, step * size) == 0) copies += step;
  }
  return copies;
}

std::string Substring(std::string_view text, int32_t start, int32_t count) {
  const int64_t length = static_cast<int64_t>(text.size());
  int64_t first = start;
  if (first == 0) return {};
  if (first < 0) first += length + 1;
  if (first < 1 || first > length) return {};
  // A negative count is taken from the whole length, not from what follows start.
  int64_t wanted = count;
  if (wanted < 0) wanted = length + wanted < 0 ? length : length + wanted;
  const int64_t available = length - first + 1;
  return MakeText(
      text.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(std::min(wanted, available))));
}

std::string TrimLeadingSpaces(std::string_view text) { return MakeText(TrimLeading(text)); }

std::string TrimTrailingSpaces(std::string_view text) { return MakeText(TrimTrailing(text)); }

std::string TrimSpaces(std::string_view text) { return MakeText(TrimSpacesView(text)); }

std::string_view TrimSpacesView(std::string_view text) { return TrimTrailing(TrimLeading(text)); }

}  // namespace toolkit
