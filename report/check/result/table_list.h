// The tables' checks, kept flat: each table's texts in one string of them all, its rare remarks beside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/check/result/place.h"
#include "report/check/result/remark.h"
#include "report/rules/table_layout.h"

namespace report::check {

// What the check of one table keeps as plain values. The places and the groups per row are a
// found table's only (step kFound).
struct TableFacts {
  TableLayoutStep step = TableLayoutStep::kFound;  // kFound, or the step that failed
  // What the row template lacks or holds: no "\row" (then nothing else is said of it), no row
  // definition before it, how many table rows make one copy.
  bool no_row_end = false;
  bool no_row_definition = false;
  // False when no row of the text itself stands between the markers (no table at all, or one
  // nested in another's cell): then the remark gives that reason, not the writer's markup.
  bool rows_of_the_text = true;
  int32_t rows_per_copy = 1;
  int64_t open_groups_per_row = 0;
  Place region_from, region_to, row_start;
  int32_t passed_over = 0;  // how many of the remarks are said before the row template's (TableCheck)

  bool found() const { return step == TableLayoutStep::kFound; }
};

// How the table layout search went for one table name, as a TableList hands it out (its texts
// and remarks are views into the list) and as it is handed in. A found table's remarks are
// worded from what is kept here as the output is written (RemarksOf): thousands of tables keep
// no sentences. The texts of the row are a found table's only.
struct TableCheck : TableFacts {
  std::string_view name;
  std::string_view row_template;
  std::string_view row_start_text;  // the template's first bytes from row_start, as the remark quotes them
  std::string_view text_after_row;  // the visible text after the row template's last "\row"
  // Remarks kept as sentences: why a table was not expanded, or for a found table the groups
  // its cut passes over (the first passed_over ones, said before the row template's remarks),
  // then what the cut drops (said after them).
  std::span<const Remark> remarks;
};

// Every table's check, in order, so that thousands of tables cost no string or vector each: a
// found table without remarks keeps its places, a few numbers and the bytes of its name, row
// template, row start and text after the row, the last three kept once for tables one after
// another that repeat them. The texts together stay below 4 GiB: they are parts of a
// template of at most 2^31-1 bytes. Example: Add(t) then list[0] gives back t's
// fields with views of copies of its texts and remarks.
class TableList {
 public:
  // Adds a table: its texts and remarks are copied.
  void Add(const TableCheck& table);
  // Makes room for so many tables at once, so that adding them grows no list of them.
  void Reserve(size_t tables) { tables_.reserve(tables); }
  // Gives back the room the adding took beyond what is kept.
  void ShrinkToFit();

  size_t size() const { return tables_.size(); }
  bool empty() const { return tables_.empty(); }
  // The i'th table, valid while the list lasts unchanged.
  TableCheck operator[](size_t i) const;
  // The remarks of the i'th table, to be reworded where they stand.
  std::span<Remark> Remarks(size_t i);

 private:
  // A text of a table in texts_: where it begins, and its size.
  struct TextAt {
    uint32_t at = 0, size = 0;
  };
  // The texts of a table's row: kept once for tables one after another that repeat them.
  struct RowTexts {
    TextAt row_template, row_start_text, text_after_row;
  };
  // A table's facts in 52 bytes: its places as where the region begins and how far along its
  // line the row's start and the region's end lie (kept whole where they lie on other lines),
  // its name where texts_ holds it, its row's texts by number.
  struct Kept {
    uint8_t step = 0;  // a TableLayoutStep
    bool no_row_end = false, no_row_definition = false, rows_of_the_text = true;
    int32_t rows_per_copy = 1;
    int32_t open_groups_per_row = 0;  // of a row template, at most 2^31-1 bytes
    int32_t passed_over = 0;
    PackedPlace region_from;
    uint32_t row_start = 0, region_to = 0;  // bytes after region_from
    TextAt name;
    uint32_t row_texts = 0;     // into row_texts_
    uint32_t first_remark = 0;  // into remarks_, up to the next table's
  };
  // The places of a table whose row start or region end lies on another line than its region's start.
  struct WholePlaces {
    uint32_t table = 0;
    PackedPlace region_to, row_start;
  };
  TextAt Keep(std::string_view text);
  std::string_view Text(TextAt text) const { return std::string_view(texts_).substr(text.at, text.size); }
  // Where the i'th table's remarks end: where the next one's begin.
  size_t RemarksEnd(size_t i) const;

  std::vector<Kept> tables_;
  std::vector<RowTexts> row_texts_;
  std::vector<WholePlaces> whole_places_;  // in order of their tables
  std::string texts_;
  std::vector<Remark> remarks_;
};

}  // namespace report::check
