// Fuzz target: every delimited-field and search operation, arguments decoded from the input,
// checked against the properties that hold for any text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_input.h"
#include "toolkit/fields.h"

namespace {

using fuzz::Check;

// The plain definition of replacing every occurrence, left to right without overlap.
std::string ReplaceByHand(const std::string& text, const std::string& pattern, const std::string& replacement) {
  // An empty pattern must leave here: compare would match zero characters at every position and i
  // would never advance.
  if (pattern.empty() || pattern.size() > text.size()) return text;
  std::string result;
  size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, pattern.size(), pattern) == 0) {
      result += replacement;
      // Stepping over the whole match prevents overlap, and the replacement is never searched
      // again: "aaa" with "aa" to "b" gives "ba".
      i += pattern.size();
    } else {
      result += text[i++];
    }
  }
  return result;
}

// An empty piece counts as found in any text, so empty results pass.
bool IsPieceOf(const std::string& piece, const std::string& text) { return text.find(piece) != std::string::npos; }

// ParseAll is the reference for the other two calls, and is itself held against the text
// afterwards.
void Fields(const std::string& text, const std::string& delimiter, int32_t index) {
  const int32_t count = toolkit::ParseCount(text, delimiter);
  const std::vector<std::string> all = toolkit::ParseAll(text, delimiter);
  Check(count >= 1 && static_cast<size_t>(count) == all.size(), "ParseAll gives ParseCount fields");
  const std::string field = toolkit::ParseField(text, delimiter, index);
  // A negative index counts from the end: with 3 fields, -1 becomes 3 and -3 becomes 1, while -4
  // becomes 0 and expects an empty field, as index 0 does. The sum is 64-bit so that a large count
  // cannot overflow it.
  const int64_t wanted = index < 0 ? int64_t{count} + 1 + index : index;
  const std::string expected = wanted >= 1 && wanted <= count ? all[static_cast<size_t>(wanted - 1)] : "";
  Check(field == expected, "ParseField(i) is entry i of ParseAll");
  if (!delimiter.empty()) {
    // The count check above guarantees all[0], even for an empty text.
    std::string joined = all[0];
    for (size_t i = 1; i < all.size(); ++i) joined += delimiter + all[i];
    Check(joined == text, "delimited fields joined again give the text");
  } else {
    for (const std::string& item : all) {
      Check(IsPieceOf(item, text), "a default-mode field is a piece of the text");
      // A field may start with a space only if the text has that field directly after a quote.
      Check(item.empty() || item.front() != ' ' || IsPieceOf("\"" + item, text), "unquoted fields lose leading spaces");
    }
  }
}

void Search(int32_t start, const std::string& text, const std::string& pattern) {
  const int32_t found = toolkit::FindText(start, text, pattern);
  const int64_t length = static_cast<int64_t>(text.size());
  // Positions count from 1, so 0 means no match and leaves no position to check.
  if (found == 0 || pattern.empty()) return;
  Check(found >= 1 && found + static_cast<int64_t>(pattern.size()) - 1 <= length, "a match lies within the text");
  Check(text.compare(static_cast<size_t>(found - 1), pattern.size(), pattern) == 0, "the pattern is at the match");
  if (start > 0) {
    Check(found >= start, "a forward match is at or after start");
    Check(text.find(pattern, static_cast<size_t>(start - 1)) == static_cast<size_t>(found - 1), "the first match");
  } else {
    // Start -1 puts the end at the last character; with 10 characters, -3 gives 8.
    const int64_t end = length + start + 1;
    Check(found + static_cast<int64_t>(pattern.size()) - 1 <= end, "a backward match ends at or before E");
    // rfind takes the latest 0-based start: end 8 and a pattern of 3 give 5, covering positions 6
    // to 8. The check before it keeps this subtraction from going below zero.
    Check(text.rfind(pattern, static_cast<size_t>(end) - pattern.size()) == static_cast<size_t>(found - 1),
          "the last match");
  }
}

void Replace(const std::string& text, const std::string& pattern, const std::string& replacement) {
  Check(toolkit::ReplaceAll(text, pattern, replacement) == ReplaceByHand(text, pattern, replacement),
        "ReplaceAll replaces every occurrence from the left, once");
  Check(toolkit::RemoveAll(text, pattern) == ReplaceByHand(text, pattern, ""), "RemoveAll is ReplaceAll with nothing");
  std::string in_place = text;
  toolkit::ReplaceAllInPlace(in_place, pattern, replacement);
  Check(in_place == ReplaceByHand(text, pattern, replacement), "ReplaceAllInPlace gives what ReplaceAll gives");
}

void Cut(const std::string& text, int32_t start, int32_t count) {
  const std::string piece = toolkit::Substring(text, start, count);
  Check(IsPieceOf(piece, text), "Substring is a piece of the text");
  // substr throws when its position is past the end, so the exact comparison needs start in range;
  // a count that is too large is simply cut at the end.
  if (start >= 1 && start <= static_cast<int64_t>(text.size()) && count >= 0) {
    Check(piece == text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count)), "Substring from start");
  }
}

void Trim(const std::string& text) {
  const std::string both = toolkit::TrimSpaces(text);
  Check(both == toolkit::TrimTrailingSpaces(toolkit::TrimLeadingSpaces(text)), "TrimSpaces trims both ends");
  // front and back need a non-empty string, so a text of spaces alone must pass on the first test.
  Check(both.empty() || (both.front() != ' ' && both.back() != ' '), "no space is left at either end");
  Check(IsPieceOf(both, text), "trimming only cuts");
  Check(toolkit::IsEmpty(text) == text.empty() && toolkit::Length(text) == static_cast<int32_t>(text.size()),
        "IsEmpty and Length");
  Check(toolkit::TextEquals(text, text) && !toolkit::TextEquals(text, text + " "), "TextEquals");
}

// Input: number RS number RS text RS pattern RS replacement.
void FuzzOne(fuzz::Input& input) {
  // Each read consumes the next field, so this order is the input format; fields that are absent
  // read as 0 or empty.
  const int32_t first = input.Number();
  const int32_t second = input.Number();
  const std::string text = input.Text();
  const std::string pattern = input.Text();
  const std::string replacement = input.Text();
  Fields(text, pattern, first);
  // The empty delimiter selects the default mode, which the first call reaches only when the
  // pattern is empty.
  Fields(text, "", second);
  Search(first, text, pattern);
  Replace(text, pattern, replacement);
  Cut(text, first, second);
  Trim(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz::RunOne(data, size, FuzzOne); }
