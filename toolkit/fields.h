// Delimited fields, search, replace, substrings and trimming on byte strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

// Texts are byte strings (any byte, NUL included), compared byte for byte, case-sensitively.
// Positions are 1-based and 0 means "not found". Out-of-range arguments give the empty text
// or 0; nothing else fails. Exhausted memory is the only failure: std::bad_alloc reaches the
// caller, and a result that would be longer than kMaxTextLength throws std::bad_alloc
// instead of being built.

// Positions are 32-bit, so no text may grow beyond what they can address: 2^31-1 bytes.
// Every text the system builds, and every file it reads or writes, is held to it.
inline constexpr std::size_t kMaxTextLength = 2147483647;

// Fields come in two modes.
// - With a delimiter: the text between occurrences of the whole delimiter, found left to
//   right without overlap, exactly as they stand. "a:b:" on ":" is "a", "b", "".
// - With an empty delimiter, comma-separated values: spaces (0x20 only) before a field are
//   skipped; a field that begins with a double quote runs to the next double quote, and what
//   follows it up to the next comma is dropped; any other field runs to the next comma, less
//   its trailing spaces. ` a , "b,c" x, d ` is "a", "b,c", "d".
// A text always has at least one field: "" has one, "".

// Reads the fields of a text one by one, in either mode, as ParseAll cuts them. Every
// field is a view of a contiguous piece of the text, so nothing is copied or allocated.
// Example: FieldReader r("a:b", ":"); r.Next() == "a"; r.HasMore(); r.Next() == "b"; !r.HasMore().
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

// How many fields the text has, at least 1.
// Example: ParseCount("a\r\nb\r\n", "\r\n") == 3; ParseCount("\"a,b\",c") == 2.
int32_t ParseCount(std::string_view text, std::string_view delimiter = {});

// Field index, from 1. A negative index counts from the end (-1 is the last field, -count the
// first); 0, and an index past either end, give "".
// Example: ParseField("a:b:c", ":", 2) == "b"; ParseField("a:b:c", ":", -1) == "c";
// ParseField("a:b:c", ":", -4) == "".
std::string ParseField(std::string_view text, std::string_view delimiter, int32_t index);

// Every field in order: entry i is ParseField(text, delimiter, i + 1). The text is read once.
// Example: ParseAll("a,,b") == {"a", "", "b"}.
std::vector<std::string> ParseAll(std::string_view text, std::string_view delimiter = {});

// ParseField and ParseAll as views into text, for callers that keep text alive and want no copies.
std::string_view FieldView(std::string_view text, std::string_view delimiter, int32_t index);
std::vector<std::string_view> FieldViews(std::string_view text, std::string_view delimiter = {});

// Where pattern occurs in text; 0 when start is 0, the text is empty, or nothing is found.
// - start > 0: the first occurrence that begins at or after start (0 when start is past the end).
// - start < 0: the last occurrence that ends at or before byte E = Length(text) + start + 1
//   (-1 makes E the last byte), tried from E backwards, so it may overlap others.
// - An empty pattern gives start itself when positive (even past the end), and E when
//   negative and at least 1.
// Example: FindText(1, "abcabc", "bc") == 2; FindText(-1, "abcabc", "bc") == 5;
// FindText(-6, "abcdefghij", "cdef") == 0 (E is 5, the occurrence ends at 6).
int32_t FindText(int32_t start, std::string_view text, std::string_view pattern);

// Every occurrence of pattern, found left to right without overlap, replaced; the inserted
// text is never searched again. An empty pattern, or one longer than the text, changes nothing.
// Example: ReplaceAll("aaa", "aa", "b") == "ba"; ReplaceAll("xax", "a", "aa") == "xaax".
std::string ReplaceAll(std::string_view text, std::string_view pattern, std::string_view replacement);

// ReplaceAll with an empty replacement.
// Example: RemoveAll("a\\par b\\par", "\\par") == "a b"; RemoveAll("aaa", "aa") == "a".
std::string RemoveAll(std::string_view text, std::string_view pattern);

// ReplaceAll done on text itself, reading it once and reusing its buffer; returns how many
// occurrences were replaced. pattern and replacement may be pieces of text. On
// std::bad_alloc text is left as it was.
// Example: std::string t = "#A# #A#"; ReplaceAllInPlace(t, "#A#", "1") == 2 and t == "1 1".
int32_t ReplaceAllInPlace(std::string& text, std::string_view pattern, std::string_view replacement);

// How many copies of the piece of text that starts at the 0-based offset at and is size bytes
// long stand one after another from there, that piece counted, up to most; 0 when size or
// most is 0 or the piece passes the end. Blocks of copies are compared, doubling, so a text
// made of one marker over and over is counted at the speed of memory, not a step a copy.
// Example: CopiesAt("xababa", 1, 2, 9) == 2; CopiesAt("xababa", 1, 2, 1) == 1; CopiesAt("ab", 1, 2, 9) == 0.
std::size_t CopiesAt(std::string_view text, std::size_t at, std::size_t size, std::size_t most);

// At most count bytes from start. start 0 gives ""; a negative start counts from the end (-1
// is the last byte), and one before the first byte, or a start past the end, gives "". A
// negative count is taken from the whole length: it becomes Length(text) + count, and when that
// is still negative the rest of the text from start is taken.
// Example: Substring("abcdef", -2, 5) == "ef"; Substring("abcdef", 3, -1) == "cdef";
// Substring("abcdef", 2, -7) == "bcdef".
std::string Substring(std::string_view text, int32_t start, int32_t count);

// The text without its leading, trailing, or leading and trailing space bytes (0x20). No
// other byte is trimmed: tabs, CR and LF stay.
// Example: TrimSpaces("  a b  ") == "a b"; TrimSpaces("\ta ") == "\ta"; TrimLeadingSpaces(" 1") == "1".
std::string TrimLeadingSpaces(std::string_view text);
std::string TrimTrailingSpaces(std::string_view text);
std::string TrimSpaces(std::string_view text);

// True when both texts have the same bytes. Example: TextEquals("Table", "TABLE") is false.
bool TextEquals(std::string_view a, std::string_view b);

// True for the empty text. Example: IsEmpty(" ") is false.
bool IsEmpty(std::string_view text);

// The number of bytes, as a 32-bit position (texts never pass kMaxTextLength).
int32_t Length(std::string_view text);

}  // namespace toolkit
