// Text edits: one pass over the text, copying what stays and putting in what replaces.
#include "report/check/repair/text_edits.h"

#include <algorithm>
#include <iterator>

namespace report::check {
namespace {

void Sort(std::vector<TextEdit>& edits) {
  std::stable_sort(edits.begin(), edits.end(), [](const TextEdit& a, const TextEdit& b) {
    return a.begin != b.begin ? a.begin < b.begin : a.end - a.begin < b.end - b.begin;
  });
}

// An insertion counts as the one byte it stands before.
size_t LastTouched(const TextEdit& edit) { return std::max(edit.end, edit.begin + 1); }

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
  return std::any_of(edits.begin(), edits.end(), [&](const TextEdit& other) {
    return edit.begin < LastTouched(other) && other.begin < LastTouched(edit);
  });
}

bool TouchedBytes::Overlaps(const TextEdit& edit) const {
  // The stretches are apart and sorted, so only the last one beginning before the edit's end
  // can reach into it.
  const auto after = stretches_.lower_bound(LastTouched(edit));
  return after != stretches_.begin() && std::prev(after)->second > edit.begin;
}

void TouchedBytes::Take(const TextEdit& edit) {
  size_t first = edit.begin;
  size_t last = LastTouched(edit);
  // Every stretch that overlaps or touches the new one is merged into it.
  auto at = stretches_.upper_bound(last);
  while (at != stretches_.begin() && std::prev(at)->second >= first) {
    --at;
    first = std::min(first, at->first);
    last = std::max(last, at->second);
    at = stretches_.erase(at);
  }
  stretches_.emplace(first, last);
}

OffsetsBefore::OffsetsBefore(const std::vector<TextEdit>& edits) {
  std::vector<TextEdit> sorted = edits;
  Sort(sorted);
  spans_.reserve(sorted.size());
  // How far the text after the edits so far has moved: after - before.
  size_t before = 0;
  size_t after = 0;
  for (const TextEdit& edit : sorted) {
    after += edit.begin - before;
    spans_.push_back({edit.begin, edit.end, after, edit.replacement.size()});
    after += edit.replacement.size();
    before = edit.end;
  }
}

size_t OffsetsBefore::Of(size_t offset) const {
  // The last edit whose replacement begins at or before offset; every one after it begins
  // later in the text after.
  const auto next = std::upper_bound(spans_.begin(), spans_.end(), offset,
                                     [](size_t value, const Span& span) { return value < span.after; });
  if (next == spans_.begin()) return offset;
  const Span& span = *std::prev(next);
  if (offset < span.after + span.replacement) return span.begin;
  return span.end + (offset - span.after - span.replacement);
}

}  // namespace report::check
