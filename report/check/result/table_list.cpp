// The flat list of the tables' checks: fields by index, texts and remarks as views.
#include "report/check/result/table_list.h"

#include <algorithm>
#include <optional>

namespace report::check {

// Hands back an offset and a size rather than a view, because a later append may move the buffer
// of texts_ and leave older views dangling. Example: "Items" kept first and a 20-byte row template
// after it get {0, 5} and {5, 20}.
TableList::TextAt TableList::Keep(std::string_view text) {
  const TextAt kept{static_cast<uint32_t>(texts_.size()), static_cast<uint32_t>(text.size())};
  texts_.append(text);
  return kept;
}

void TableList::Add(const TableCheck& table) {
  Kept kept;
  kept.step = static_cast<uint8_t>(table.step);
  kept.no_row_end = table.no_row_end;
  kept.no_row_definition = table.no_row_definition;
  kept.rows_of_the_text = table.rows_of_the_text;
  kept.rows_per_copy = table.rows_per_copy;
  kept.open_groups_per_row = static_cast<int32_t>(table.open_groups_per_row);
  kept.passed_over = table.passed_over;
  kept.region_from = PackedPlace(table.region_from);
  const std::optional<uint32_t> row_start = DistanceAlong(table.region_from, table.row_start);
  const std::optional<uint32_t> region_to = DistanceAlong(table.region_from, table.region_to);
  if (row_start && region_to) {
    kept.row_start = *row_start;
    kept.region_to = *region_to;
  } else {
    // If either distance is missing, both places are kept whole and the two distances stay 0. The
    // entry's number is tables_.size() because this table is pushed only further down, which also
    // keeps whole_places_ sorted by table.
    whole_places_.push_back(
        {static_cast<uint32_t>(tables_.size()), PackedPlace(table.region_to), PackedPlace(table.row_start)});
  }
  kept.name = Keep(table.name);
  // Only the last entry is compared, by content, so row texts A, A, B, A make three entries. The
  // pointer must not be used after the push_back below, which may move the vector.
  const RowTexts* before = row_texts_.empty() ? nullptr : &row_texts_.back();
  if (before == nullptr || Text(before->row_template) != table.row_template ||
      Text(before->row_start_text) != table.row_start_text || Text(before->text_after_row) != table.text_after_row) {
    const TextAt row_template = Keep(table.row_template);
    const TextAt row_start_text = Keep(table.row_start_text);
    row_texts_.push_back({row_template, row_start_text, Keep(table.text_after_row)});
  }
  kept.row_texts = static_cast<uint32_t>(row_texts_.size() - 1);
  // Taken before this table's remarks are appended: it is where they begin and where the previous
  // table's end.
  kept.first_remark = static_cast<uint32_t>(remarks_.size());
  tables_.push_back(kept);
  remarks_.insert(remarks_.end(), table.remarks.begin(), table.remarks.end());
}

// Entries refer to each other by index and offset, so moving the buffers breaks none of them, but
// views handed out earlier may dangle.
void TableList::ShrinkToFit() {
  tables_.shrink_to_fit();
  row_texts_.shrink_to_fit();
  whole_places_.shrink_to_fit();
  texts_.shrink_to_fit();
  remarks_.shrink_to_fit();
}

// The last table has no successor, so its remarks run to the end of the list. Example: first
// remarks 0, 3, 3 with four remarks kept give the tables three, none and one.
size_t TableList::RemarksEnd(size_t i) const {
  return i + 1 < tables_.size() ? tables_[i + 1].first_remark : remarks_.size();
}

TableCheck TableList::operator[](size_t i) const {
  const Kept& kept = tables_[i];
  TableCheck table;
  table.step = static_cast<TableLayoutStep>(kept.step);
  table.no_row_end = kept.no_row_end;
  table.no_row_definition = kept.no_row_definition;
  table.rows_of_the_text = kept.rows_of_the_text;
  table.rows_per_copy = kept.rows_per_copy;
  table.open_groups_per_row = kept.open_groups_per_row;
  table.passed_over = kept.passed_over;
  table.region_from = kept.region_from.Unpacked();
  table.row_start = Along(table.region_from, kept.row_start);
  table.region_to = Along(table.region_from, kept.region_to);
  // The search gives the first entry not below i, which may be another table's: with entries for
  // tables 2 and 5, i = 3 lands on 5. Hence the equality check, without which table 3 would get
  // table 5's places.
  const auto whole = std::lower_bound(whole_places_.begin(), whole_places_.end(), i,
                                      [](const WholePlaces& places, size_t t) { return places.table < t; });
  if (whole != whole_places_.end() && whole->table == i) {
    table.region_to = whole->region_to.Unpacked();
    table.row_start = whole->row_start.Unpacked();
  }
  table.name = Text(kept.name);
  const RowTexts& row = row_texts_[kept.row_texts];
  table.row_template = Text(row.row_template);
  table.row_start_text = Text(row.row_start_text);
  table.text_after_row = Text(row.text_after_row);
  table.remarks = std::span<const Remark>(remarks_).subspan(kept.first_remark, RemarksEnd(i) - kept.first_remark);
  return table;
}

// The span has a fixed size, so a remark can be reworded in place without shifting the ranges of
// other tables.
std::span<Remark> TableList::Remarks(size_t i) {
  const Kept& kept = tables_[i];
  return std::span<Remark>(remarks_).subspan(kept.first_remark, RemarksEnd(i) - kept.first_remark);
}

}  // namespace report::check
