// A table's and a picture's remarks, worded from what their checks keep.
#include <string>
#include <vector>

#include "report/check/result/check_result.h"
#include "report/check/result/wording.h"
#include "report/rules/markers.h"

namespace report::check {
namespace {

// What each filled copy of the row must hold for a reader to draw it as a row of the table:
// the row's definition before its end, and nothing outside the table after it.
void RowTemplateRemarks(const TableCheck& table, std::vector<Remark>& remarks) {
  // Both later problems are worded against a "\row" (no definition before it, text after it), so
  // without one this is the single remark made on the template.
  if (table.no_row_end) {
    remarks.push_back({true, "the repeated text holds no table row end (\"\\row\"): the copies are no rows"});
    return;
  }
  // There is no return here: a template that lacks its definition still has a row end, so the text
  // after that end is looked at too and one template can give both problems.
  if (table.no_row_definition) {
    remarks.push_back({true,
                       "the repeated text has no row definition (\"\\trowd\" ... \"\\cellx\") before its "
                       "\"\\row\": readers draw the copies' columns wrong; run vorrel-check --fix"});
  }
  // A note, not a problem, so ProblemCount passes it by. With 2 rows per copy, 3 row lines fill 6
  // table rows.
  if (table.rows_per_copy > 1) {
    remarks.push_back({false, "each copy is a record of " + Counted(table.rows_per_copy, "table row") +
                                  ", repeated together once per row line"});
  }
  if (!table.text_after_row.empty()) {
    remarks.push_back({true, "the repeated text goes on after the row's end with " + Quote(table.text_after_row, 20) +
                                 ", a paragraph outside the table that every copy repeats (a blank line "
                                 "after every row); run vorrel-check --fix"});
  }
}

}  // namespace

std::vector<Remark> RemarksOf(const TableCheck& table) {
  // A table that was not found has no region or row to word, so its kept remarks are returned as
  // they are, before any of those fields is read.
  if (!table.found()) return std::vector<Remark>(table.remarks.begin(), table.remarks.end());
  std::vector<Remark> remarks;
  const std::string_view row_template = table.row_template;
  remarks.push_back({false, "expanded: the text from " + Where(table.region_from) + " to " + Where(table.region_to) +
                                " is replaced by one filled copy of the row per row line; the row starts at " +
                                Where(table.row_start) + " with " + Quote(table.row_start_text)});
  remarks.push_back({false, "row template (" + Counted(static_cast<int64_t>(row_template.size()), "byte") +
                                "): " + Quote(row_template, 40)});
  // The sign decides: 1 gives a note, -2 gives a problem that counts 2 groups (negated, so that
  // the number reads as positive), and 0 gives no remark.
  const int64_t open = table.open_groups_per_row;
  if (open > 0) {
    remarks.push_back({false, "each row leaves " + Counted(open, "group") +
                                  " open; vorrel adds the missing \"}\" at the very end "
                                  "of the report"});
  } else if (open < 0) {
    remarks.push_back({true, "each row closes " + Counted(-open, "group") +
                                 " more than it opens: the report's groups no longer match"});
  }
  // The first passed_over remarks go before those on the row template, the rest after them: with
  // remarks a, b, c and passed_over 1 the order is a, the template's, b, c. The number must lie
  // between 0 and the size of table.remarks. The iterator points into table.remarks, so growing
  // the local list leaves it valid.
  const auto lost = table.remarks.begin() + table.passed_over;
  remarks.insert(remarks.end(), table.remarks.begin(), lost);
  RowTemplateRemarks(table, remarks);
  remarks.insert(remarks.end(), lost, table.remarks.end());
  return remarks;
}

// The picture must come from this same list, as its places are looked up by index there. The
// remarks returned are copies and outlast the list's views.
std::vector<Remark> RemarksOf(const PictureList& pictures, const PictureCheck& picture) {
  std::vector<Remark> remarks;
  const std::string marker = PictureMarker(picture.name);
  for (const PicturePlace& place : pictures.PlacesOf(picture)) {
    // Every place gets this note, even one with problems, and its problems follow at once, so that
    // a reader knows which stretch they are about.
    remarks.push_back({false, marker + " at " + Where(place.marker) + ": the picture replaces " + Where(place.from) +
                                  " to " + Where(place.to) + "; with the marker go " + Quote(place.removed_before, 30) +
                                  " before it and " + Quote(place.removed_after, 30) + " after it"});
    remarks.insert(remarks.end(), place.problems.begin(), place.problems.end());
  }
  remarks.insert(remarks.end(), picture.remarks.begin(), picture.remarks.end());
  return remarks;
}

}  // namespace report::check
