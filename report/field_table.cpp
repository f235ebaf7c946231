// Table lines on the indexed text: the layout read from the bytes around the markers, the rows put in as stretches.
#include <algorithm>
#include <cstdint>
#include <string>

#include "report/expand_table.h"
#include "report/field_text.h"
#include "report/rules/markers.h"
#include "report/rules/table_layout.h"
#include "toolkit/fields.h"

namespace report {

// The text from a position on, as the layout search reads it: what a pass searches, in
// positions 1-based from there.
class FieldText::Rest final : public LayoutText {
 public:
  Rest(const FieldText& text, uint64_t from) : text_(text), from_(from) {}

  int32_t GroupBefore(int32_t marker_at) const override {
    const uint64_t marker_end = from_ + static_cast<uint64_t>(marker_at);  // just after the marker's "#"
    for (uint64_t window = kFirstWindow;; window *= 2) {
      // The last "{\rtlch" wholly inside the window is the last of all: one reaching out of it
      // begins before it. Without one there, a larger window may hold one.
      const uint64_t begin = marker_end - std::min(window, marker_end - from_);
      const std::string bytes = text_.Bytes(begin, marker_end);
      const int32_t found = MarkerGroupBefore(bytes, toolkit::Length(bytes));
      if (found != 0) return static_cast<int32_t>(begin - from_) + found;
      if (begin == from_) return 0;
    }
  }

  int32_t BraceFrom(int32_t from) const override {
    if (text_.length_ == 0) return 0;
    // The text's last byte is left out.
    return Counted(text_.FindByte('}', from_ + static_cast<uint64_t>(from) - 1, text_.length_ - 1));
  }

  std::string Bytes(int32_t at, int32_t count) const override {
    const uint64_t begin = from_ + static_cast<uint64_t>(at) - 1;
    return text_.Bytes(begin, begin + static_cast<uint64_t>(count));
  }

  // A position in the text as the search counts it, 0 for none.
  int32_t Counted(uint64_t position) const {
    return position == kNoPosition ? 0 : static_cast<int32_t>(position - from_ + 1);
  }

 private:
  const FieldText& text_;
  uint64_t from_;
};

bool FieldText::Table(std::string_view name, std::span<const std::string_view> rows, TableSeen* seen) {
  const std::string start_marker = TableStartMarker(name);
  const std::string end_marker = TableEndMarker(name);
  if (name.empty() || name.find('#') != std::string_view::npos || NameOf(start_marker).size() > longest_) return false;
  uint64_t from = 0;  // where the pass searches from: after the rows of the pass before
  int32_t finished = 0;
  for (;;) {
    const Rest rest(*this, from);
    const uint64_t start = FirstMarker(NameOf(start_marker), from);
    const uint64_t end = start == kNoPosition ? kNoPosition : FirstMarker(NameOf(end_marker), from);
    TableLayout layout = FindTableLayout(rest, name, rest.Counted(start), rest.Counted(end));
    if (seen != nullptr && finished == 0) seen->layout = layout;
    if (layout.step != TableLayoutStep::kFound) break;
    const uint64_t region_at = from + static_cast<uint64_t>(layout.region_start) - 1;
    const uint64_t region_end = region_at + layout.region.size();
    if (finished == 0 && FilledRowsGuess(layout.row_template, rows) >= length_) return false;
    rows_.clear();
    // The pass is given up when its rows would make the whole text pass 32-bit positions.
    if (!AppendFilledRows(rows_, layout.row_template, rows,
                          toolkit::kMaxTextLength - (length_ - (region_end - region_at)))) {
      if (seen != nullptr) seen->gave_up = true;
      break;
    }
    const std::string_view filled = Keep(rows_);
    ReplaceRange(region_at, region_end, {&filled, 1});
    from = region_at + filled.size();
    ++finished;
  }
  if (seen != nullptr) seen->passes = finished;
  return true;
}

}  // namespace report
