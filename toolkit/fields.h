// Delimited fields, search, replace, substrings and trimming on byte strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

// Positions are 32-bit, so no text may grow beyond what they can address: 2^31-1 bytes.
// Every text the system builds, and every file it reads or writes, is held to it.
inline constexpr std::size_t kMaxTextLength = 2147483647;

// Texts are byte strings (any byte, NUL included); positions are 1-based and 0
// means "not found". An empty delimiter selects the comma-and-quote default mode.
// Out-of-range arguments give the empty text or 0. Exhausted memory is the only
// failure: std::bad_alloc propagates to the caller, and a result that would be
// longer than 2^31-1 bytes (beyond what a position can address) throws
// std::bad_alloc instead of being built.
// Reads the fields of a text one by one, in either mode, as ParseAll cuts them. Every
// field is a view of a contiguous piece of the text, so nothing is copied or allocated.
class FieldReader {
 public:
  FieldReader(std::string_view text, std::string_view delimiter) : text_(text), delimiter_(delimiter) {}

  // True until the last field has been read; a text always has at least one.
  bool HasMore() const { return has_more_; }
  std::string_view Next();

 private:
  std::string_view NextDelimited();
  std::string_view NextDefault();
  std::string_view Last(std::string_view field);

  std::string_view text_;
  std::string_view delimiter_;
  std::size_t pos_ = 0;
  bool has_more_ = true;
};

int32_t ParseCount(std::string_view text, std::string_view delimiter = {});
std::string ParseField(std::string_view text, std::string_view delimiter, int32_t index);
std::vector<std::string> ParseAll(std::string_view text, std::string_view delimiter = {});
// The same fields as views into text, for callers that keep text alive and want no copies.
std::string_view FieldView(std::string_view text, std::string_view delimiter, int32_t index);
std::vector<std::string_view> FieldViews(std::string_view text, std::string_view delimiter = {});

// start > 0 searches forward from start; start < 0 finds the last occurrence
// that ends at or before byte Length + start + 1.
int32_t FindText(int32_t start, std::string_view text, std::string_view pattern);

std::string ReplaceAll(std::string_view text, std::string_view pattern, std::string_view replacement);
std::string RemoveAll(std::string_view text, std::string_view pattern);
// ReplaceAll done on text itself, reading it once and reusing its buffer; returns how
// many occurrences were replaced. On std::bad_alloc text is left as it was.
int32_t ReplaceAllInPlace(std::string& text, std::string_view pattern, std::string_view replacement);
std::string Substring(std::string_view text, int32_t start, int32_t count);
std::string TrimLeadingSpaces(std::string_view text);
std::string TrimTrailingSpaces(std::string_view text);
std::string TrimSpaces(std::string_view text);
bool TextEquals(std::string_view a, std::string_view b);
bool IsEmpty(std::string_view text);
int32_t Length(std::string_view text);

}  // namespace toolkit
