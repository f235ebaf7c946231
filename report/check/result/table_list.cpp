// The flat list of the tables' checks: fields by index, texts and remarks as views.
#include "report/check/result/table_list.h"

namespace report::check {

void TableList::Add(const TableCheck& table) {
  Kept kept;
  static_cast<TableFacts&>(kept) = table;
  kept.texts = texts_.size();
  kept.name = static_cast<uint32_t>(table.name.size());
  kept.row_template = static_cast<uint32_t>(table.row_template.size());
  kept.row_start_text = static_cast<uint32_t>(table.row_start_text.size());
  kept.first_remark = static_cast<uint32_t>(remarks_.size());
  tables_.push_back(kept);
  texts_.append(table.name).append(table.row_template).append(table.row_start_text).append(table.text_after_row);
  remarks_.insert(remarks_.end(), table.remarks.begin(), table.remarks.end());
}

void TableList::ShrinkToFit() {
  tables_.shrink_to_fit();
  texts_.shrink_to_fit();
  remarks_.shrink_to_fit();
}

size_t TableList::TextsEnd(size_t i) const { return i + 1 < tables_.size() ? tables_[i + 1].texts : texts_.size(); }

size_t TableList::RemarksEnd(size_t i) const {
  return i + 1 < tables_.size() ? tables_[i + 1].first_remark : remarks_.size();
}

TableCheck TableList::operator[](size_t i) const {
  const Kept& kept = tables_[i];
  const std::string_view texts = std::string_view(texts_).substr(kept.texts, TextsEnd(i) - kept.texts);
  TableCheck table;
  static_cast<TableFacts&>(table) = kept;
  table.name = texts.substr(0, kept.name);
  table.row_template = texts.substr(kept.name, kept.row_template);
  table.row_start_text = texts.substr(size_t{kept.name} + kept.row_template, kept.row_start_text);
  table.text_after_row = texts.substr(size_t{kept.name} + kept.row_template + kept.row_start_text);
  table.remarks = std::span<const Remark>(remarks_).subspan(kept.first_remark, RemarksEnd(i) - kept.first_remark);
  return table;
}

std::span<Remark> TableList::Remarks(size_t i) {
  const Kept& kept = tables_[i];
  return std::span<Remark>(remarks_).subspan(kept.first_remark, RemarksEnd(i) - kept.first_remark);
}

}  // namespace report::check
