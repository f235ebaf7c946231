// Changes to a text as a list of replacements applied in one pass, and the way back from a
// place in the changed text to the same place in the text before.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace report::check {

// text[begin, end) (0-based) becomes replacement; begin == end inserts it.
struct TextEdit {
  size_t begin = 0;
  size_t end = 0;
  std::string replacement;
};

// The text with every edit made. Edits are taken in order of begin (an insertion before a
// replacement that begins at the same place) and must not overlap. Example:
// ApplyEdits("abcdef", {{1, 3, "X"}, {4, 4, "-"}}) == "aXd-ef".
std::string ApplyEdits(std::string_view text, std::vector<TextEdit> edits);

// True when edit touches bytes that one of edits replaces (or both insert at one place), so
// that the two cannot be made together. Example: {3, 5, "x"} overlaps {4, 4, "y"}, not {5, 6, ""}.
bool Overlaps(const std::vector<TextEdit>& edits, const TextEdit& edit);

// The bytes that the edits taken so far touch (an insertion the one byte it stands before),
// as stretches kept merged and sorted, so that asking whether one more edit overlaps them
// costs a search, however many were taken. Example: after Take({3, 5, "x"}),
// Overlaps({4, 4, "y"}) is true and Overlaps({5, 6, ""}) false, as above.
class TouchedBytes {
 public:
  bool Overlaps(const TextEdit& edit) const;
  void Take(const TextEdit& edit);

 private:
  std::map<size_t, size_t> stretches_;  // first byte -> one past the last; apart, none touching
};

// The way back from offsets in the text after the edits to the text before them, with the
// edits sorted once, so that each offset costs a binary search: the offset in the text before
// of offset; an offset inside a replacement gives where that replacement began. In the
// example of ApplyEdits, OffsetsBefore(edits).Of(3) ("-") is 4.
class OffsetsBefore {
 public:
  explicit OffsetsBefore(const std::vector<TextEdit>& edits);
  size_t Of(size_t offset) const;

 private:
  struct Span {
    size_t begin;        // in the text before
    size_t end;          // in the text before
    size_t after;        // where its replacement begins in the text after
    size_t replacement;  // the replacement's size
  };
  std::vector<Span> spans_;  // in the order the edits are made
};

}  // namespace report::check
