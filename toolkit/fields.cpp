// Delimited fields, search, replace, substrings and trimming.
#include "toolkit/fields.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

namespace toolkit {
namespace {

std::string MakeText(std::string_view piece) {
  if (piece.size() > kMaxTextLength) throw std::bad_alloc();
  return std::string(piece);
}

// Where a text's matches start: the first few held in place, since most texts have few.
class MatchList {
 public:
  void Add(std::size_t at) {
    if (size_ < few_.size()) {
      few_[size_] = at;
    } else {
      if (size_ == few_.size()) many_.assign(few_.begin(), few_.end());
      many_.push_back(at);
    }
    ++size_;
  }
  std::size_t size() const { return size_; }
  std::size_t operator[](std::size_t i) const { return size_ <= few_.size() ? few_[i] : many_[i]; }

 private:
  std::array<std::size_t, 16> few_{};
  std::vector<std::size_t> many_;
  std::size_t size_ = 0;
};

// string_view::rfind, but looking at the pattern's first byte before comparing the rest:
// rfind calls a comparison at every position, which made backward searches slow.
std::size_t LastOccurrence(std::string_view text, std::string_view pattern) {
  if (pattern.size() > text.size()) return std::string_view::npos;
  for (std::size_t at = text.size() - pattern.size() + 1; at-- > 0;) {
    if (text[at] == pattern[0] && text.compare(at, pattern.size(), pattern) == 0) return at;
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
  std::size_t count = 0;
  for (std::size_t at = text.find(pattern); at != std::string_view::npos;
       at = text.find(pattern, at + pattern.size())) {
    ++count;
  }
  if (count == 0) return MakeText(text);

  // Work out the final length without overflow before asking for the buffer.
  std::size_t length;
  if (replacement.size() >= pattern.size()) {
    const std::size_t growth = replacement.size() - pattern.size();
    const std::size_t room = kMaxTextLength - std::min(text.size(), kMaxTextLength);
    if (growth != 0 && count > room / growth) throw std::bad_alloc();
    length = text.size() + count * growth;
  } else {
    length = text.size() - count * (pattern.size() - replacement.size());
  }
  if (length > kMaxTextLength) throw std::bad_alloc();

  std::string result;
  result.reserve(length);
  std::size_t from = 0;
  for (std::size_t at = text.find(pattern); at != std::string_view::npos; at = text.find(pattern, from)) {
    result.append(text.substr(from, at - from));
    result.append(replacement);
    from = at + pattern.size();
  }
  result.append(text.substr(from));
  return result;
}

std::string RemoveAll(std::string_view text, std::string_view pattern) { return ReplaceAll(text, pattern, {}); }

int32_t ReplaceAllInPlace(std::string& text, std::string_view pattern, std::string_view replacement) {
  if (pattern.empty() || pattern.size() > text.size()) return 0;
  std::size_t at = text.find(pattern);
  if (at == std::string::npos) return 0;
  // A pattern or replacement that is a piece of text itself would change under the work.
  std::string own_pattern;
  std::string own_replacement;
  pattern = Detached(pattern, text, own_pattern);
  replacement = Detached(replacement, text, own_replacement);
  const std::size_t p = pattern.size();
  const std::size_t r = replacement.size();
  char* const data = text.data();

  if (r <= p) {
    // Shrinking: bytes move towards the start, each written behind where the search reads.
    std::size_t read = at;
    std::size_t write = at;
    int32_t count = 0;
    while (at != std::string::npos) {
      std::memmove(data + write, data + read, at - read);
      write += at - read;
      if (r != 0) std::memcpy(data + write, replacement.data(), r);  // an empty view may have no data
      write += r;
      read = at + p;
      ++count;
      at = text.find(pattern, read);
    }
    std::memmove(data + write, data + read, text.size() - read);
    text.resize(write + text.size() - read);
    return count;
  }

  // Growing: the matches are found first, then the text is widened and filled from its end,
  // each byte written after the bytes it would overwrite have been moved.
  MatchList matches;
  for (; at != std::string::npos; at = text.find(pattern, at + p)) matches.Add(at);
  const std::size_t growth = r - p;
  const std::size_t room = kMaxTextLength - std::min(text.size(), kMaxTextLength);
  if (matches.size() > room / growth) throw std::bad_alloc();
  const std::size_t old_size = text.size();
  text.resize(old_size + matches.size() * growth);
  char* const out = text.data();
  std::size_t source_end = old_size;
  std::size_t write_end = text.size();
  for (std::size_t i = matches.size(); i-- > 0;) {
    const std::size_t after = matches[i] + p;
    const std::size_t tail = source_end - after;
    std::memmove(out + write_end - tail, out + after, tail);
    write_end -= tail;
    std::memcpy(out + write_end - r, replacement.data(), r);
    write_end -= r;
    source_end = matches[i];
  }
  return static_cast<int32_t>(matches.size());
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

std::string TrimSpaces(std::string_view text) { return MakeText(TrimTrailing(TrimLeading(text))); }

bool TextEquals(std::string_view a, std::string_view b) { return a == b; }

bool IsEmpty(std::string_view text) { return text.empty(); }

int32_t Length(std::string_view text) { return static_cast<int32_t>(text.size()); }

}  // namespace toolkit
