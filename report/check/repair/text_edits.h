// Changes to a text as a list of replacements applied in one pass, and the way back from a
// place in the changed text to the same place in the text before.
#pragma once

#include <cstddef>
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

// The offset in the text before the edits of offset in the text after them; an offset inside
// a replacement gives where that replacement began. In the example above, 3 ("-") gives 4.
size_t OffsetBefore(const std::vector<TextEdit>& edits, size_t offset);

}  // namespace report::check
