// Reads RTF text piece by piece: plain text, group braces, control words and control symbols.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace report {

enum class RtfKind {
  kEnd,            // past the text's last byte
  kText,           // a run of bytes none of which is "{", "}" or "\" (CR and LF are text here)
  kGroupStart,     // "{"
  kGroupEnd,       // "}"
  kControlWord,    // "\", letters, perhaps a signed number, perhaps the one space that ends it
  kControlSymbol,  // "\" and one byte that is not a letter; "\'hh" with its two hex digits
};

// One piece of RTF text: text[begin, end), 0-based.
struct RtfToken {
  RtfKind kind = RtfKind::kEnd;
  size_t begin = 0;
  size_t end = 0;
  std::string_view name;  // a control word's letters ("par"), a symbol's byte ("'", "{", "~")
  int64_t parameter = 0;  // a control word's number, 0 when it has none; it stops growing once past 10^12
  bool has_parameter = false;
};

// Reads the pieces of an RTF text from a given offset on. Example: "{\b1 x\'e9}" gives "{",
// the word "b" with 1 (its space included), the text "x", the symbol "'" spanning "\'e9", "}",
// and then kEnd. "\binN" with N > 0 takes its N bytes of data with it, whatever they hold, so
// braces among them never count. A "\" that is the text's last byte is text.
class RtfLexer {
 public:
  explicit RtfLexer(std::string_view text, size_t at = 0) : text_(text), at_(at) {}
  RtfToken Next();
  size_t at() const { return at_; }

 private:
  std::string_view text_;
  size_t at_;
};

// "{" minus "}" in rtf, the group starts and ends that RtfLexer gives, counted without making
// its tokens: the writer counts a whole report. Example: GroupBalance("{\\rtf1 \\{ {\\bin1 }}") == 1.
int64_t GroupBalance(std::string_view rtf);

// rtf[at] is a "{": the offset just after the "}" that closes its group, or rtf.size() when
// none does. Example: GroupEnd("a{b{c}d}e", 1) == 8.
size_t GroupEnd(std::string_view rtf, size_t at);

}  // namespace report
