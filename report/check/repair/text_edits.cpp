// Text edits: one pass over the text, copying what stays and putting in what replaces.
#include "report/check/repair/text_edits.h"

#include <algorithm>

namespace report::check {
namespace {

void Sort(std::vector<TextEdit>& edits) {
  std::stable_sort(edits.begin(), edits.end(), [](const TextEdit& a, const TextEdit& b) {
    return a.begin != b.begin ? a.begin < b.begin : a.end - a.begin < b.end - b.begin;
  });
}

}  // namespace

std::string ApplyEdits(std::string_view text, std::vector<TextEdit> edits) {
  Sort(edits);
  std::string out;
  size_t size = text.size();
  for (const TextEdit& edit : edits) size += edit.replacement.size() - (edit.end - edit.begin);
  out.reserve(size);
  size_t kept = 0;
  for (const TextEdit& edit : edits) {
    out.append(text.substr(kept, edit.begin - kept));
    out += edit.replacement;
    kept = edit.end;
  }
  out.append(text.substr(kept));
  return out;
}

bool Overlaps(const std::vector<TextEdit>& edits, const TextEdit& edit) {
  // An insertion counts as the one byte it stands before.
  const auto last = [](const TextEdit& e) { return std::max(e.end, e.begin + 1); };
  return std::any_of(edits.begin(), edits.end(),
                     [&](const TextEdit& other) { return edit.begin < last(other) && other.begin < last(edit); });
}

size_t OffsetBefore(const std::vector<TextEdit>& edits, size_t offset) {
  std::vector<TextEdit> sorted = edits;
  Sort(sorted);
  // after - before: how far the text after the edits so far has moved.
  size_t before = 0;
  size_t after = 0;
  for (const TextEdit& edit : sorted) {
    if (offset < after + (edit.begin - before)) break;
    after += edit.begin - before;
    if (offset < after + edit.replacement.size()) return edit.begin;
    after += edit.replacement.size();
    before = edit.end;
  }
  return before + (offset - after);
}

}  // namespace report::check
