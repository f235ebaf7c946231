// The flat list of the tables' checks: fields by index, texts and remarks as views.
#include "report/check/result/table_list.h"

namespace report::check {

TableList::TextAt TableList::Keep(std::string_view text, TextAt before) {
  if (!tables_.empty() && Text(before) == text) return before;
  const TextAt kept{static_cast<uint32_t>(texts_.size()), static_cast<uint32_t>(text.size())};
  texts_.append(text);
  return kept;
}

void TableList::Add(const TableCheck& table) {
  const Kept before = tables_.empty() ? Kept() : tables_.back();
  Kept kept;
  kept.step = static_cast<uint8_t>(table.step);
  kept.no_row_end = table.no_row_end;
  kept.no_row_definition = table.no_row_definition;
  kept.rows_of_the_text = table.rows_of_the_text;
  kept.rows_per_copy = table.rows_per_copy;
  kept.open_groups_per_row = static_cast<int32_t>(table.open_groups_per_row);
  kept.region_from = PackedPlace(table.region_from);
  kept.region_to = PackedPlace(table.region_to);
  kept.row_start = PackedPlace(table.row_start);
  kept.passed_over = table.passed_over;
  kept.name = Keep(table.name, {});
  kept.row_template = Keep(table.row_template, before.row_template);
  kept.row_start_text = Keep(table.row_start_text, before.row_start_text);
  kept.text_after_row = Keep(table.text_after_row, before.text_after_row);
  kept.first_remark = static_cast<uint32_t>(remarks_.size());
  tables_.push_back(kept);
  remarks_.insert(remarks_.end(), table.remarks.begin(), table.remarks.end());
}

void TableList::ShrinkToFit() {
  tables_.shrink_to_fit();
  texts_.shrink_to_fit();
  remarks_.shrink_to_fit();
}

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
  table.region_from = kept.region_from.Unpacked();
  table.region_to = kept.region_to.Unpacked();
  table.row_start = kept.row_start.Unpacked();
  table.passed_over = kept.passed_over;
  table.name = Text(kept.name);
  table.row_template = Text(kept.row_template);
  table.row_start_text = Text(kept.row_start_text);
  table.text_after_row = Text(kept.text_after_row);
  table.remarks = std::span<const Remark>(remarks_).subspan(kept.first_remark, RemarksEnd(i) - kept.first_remark);
  return table;
}

std::span<Remark> TableList::Remarks(size_t i) {
  const Kept& kept = tables_[i];
  return std::span<Remark>(remarks_).subspan(kept.first_remark, RemarksEnd(i) - kept.first_remark);
}

}  // namespace report::check
