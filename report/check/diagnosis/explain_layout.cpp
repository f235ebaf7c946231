// Table and picture explanations: the operations' own searches, put into words for the author.
#include "report/check/diagnosis/explain_layout.h"

#include <algorithm>
#include <cstdint>

#include "report/check/reading/table_rows.h"
#include "report/check/reading/visible_text.h"
#include "report/check/result/wording.h"
#include "report/rules/markers.h"
#include "report/rules/picture_cut.h"
#include "report/rules/rtf_lexer.h"
#include "toolkit/fields.h"

namespace report::check {
namespace {

// How much of the text at a found row's start its remark quotes.
constexpr size_t kRowStartShown = 24;

// The failed step again, with the places that show the author where to look.
std::string FailureDetail(std::string_view text, std::string_view name, const TableLayout& layout,
                          const Places& places) {
  // Layout positions are 1-based with 0 for not found, while Places counts from 0: position 1 is
  // offset 0. Test a position for 0 before handing it to this.
  const auto at = [&places](int32_t p) { return Where(places.At(p - 1)); };
  switch (layout.step) {
    case TableLayoutStep::kFound:
    case TableLayoutStep::kNoStartMarker:
      return "";
    case TableLayoutStep::kNoEndMarker:
      return EndMarkerAdvice(TableEndMarker(name));
    // Two cases share this step. Either no group stands before the marker at all (0), or the
    // nearest one is too close to it, and then the remark gives the room it has beside the room it
    // needs.
    case TableLayoutStep::kNoOpeningGroup: {
      const int32_t group = NearestMarkerGroupBefore(text, layout.start_marker);
      if (group == 0) return "the start marker at " + at(layout.start_marker) + " is in no \"{\\rtlch\" group";
      return "the \"{\\rtlch\" at " + at(group) + " has only " +
             Counted(RoomBefore(group, layout.start_marker), "character") +
             " before the start marker's \"#\"; at least " + InWords(kMarkerGroupRoom) +
             " are needed, as in \"{\\rtlch\\f0 #TABLEname#}\"";
    }
    // Both steps get one wording, since either way the author has to put the end marker after the
    // start marker's whole group.
    case TableLayoutStep::kRegionEndsBeforeStart:
    case TableLayoutStep::kStartMarkerOutsideRegion:
      return "the end marker at " + at(layout.end_marker) + " must come after the start marker at " +
             at(layout.start_marker) + " and its group's \"}\"";
    // The layout search found no " \ltrrow", so the rows are searched again by "\trowd" and "\row"
    // to show what is there. With name "A" and the start marker at 11, marker_end is 10 + 8 = 18,
    // the offset just after "#TABLEA#".
    case TableLayoutStep::kNoRowStart: {
      const auto marker_end = static_cast<size_t>(layout.start_marker - 1) + TableStartMarker(name).size();
      const std::vector<TableRow> rows = FindTableRows(text, marker_end, static_cast<size_t>(layout.end_marker - 1));
      if (rows.empty()) {
        return "there is no table row (\"\\trowd\" ... \"\\row\") between the start marker at " +
               at(layout.start_marker) + " and the end marker at " + at(layout.end_marker);
      }
      // TableRow offsets count from 0; one is added because FindText and at both take 1-based
      // positions.
      const int32_t row_at = static_cast<int32_t>(rows.front().begin) + 1;
      // The search word without its leading space finds a "\ltrrow" that the layout search had to
      // miss. A hit at or past the end marker lies outside this table, so it counts as none.
      const int32_t bare = toolkit::FindText(row_at, text, kRowStart.substr(1));
      const std::string where = bare != 0 && bare < layout.end_marker
                                    ? "has \"\\ltrrow\" at " + at(bare) + " with no space before it"
                                    : "has no \"\\ltrrow\"";
      return "the table row at " + at(row_at) + " " + where +
             ", so vorrel does not see where the row starts; vorrel-check --fix rewrites the table so that it does";
    }
    case TableLayoutStep::kNoClosingGroup: {
      // No closing brace is the earlier failure, so it is told first; the groups are looked at
      // only when the end marker is known to be closed.
      if (layout.closing_brace == 0) {
        return "the end marker at " + at(layout.end_marker) +
               " has no \"}\" after it except the file's last character; close its group";
      }
      const int32_t group = NearestMarkerGroupBefore(text, layout.end_marker);
      // A group that begins before the repeated row cannot be the one the row should end at, so it
      // is treated like no group.
      if (group == 0 || group < layout.row_start) {
        return "the end marker at " + at(layout.end_marker) + " is in no \"{\\rtlch\" group";
      }
      return "the \"{\\rtlch\" at " + at(group) + " has only " +
             Counted(RoomBefore(group, layout.end_marker), "character") + " before the end marker's \"#\"; at least " +
             InWords(kMarkerGroupRoom) + " are needed";
    }
  }
  // The cases above all return, so only a step without a case gets here; CheckTable then adds no
  // detail to its remark.
  return "";
}

// What stands between a table's markers when it is not a table row of the text itself, the
// true reason where the layout search would name a piece of markup: no table at all (a writer
// may have left it out), or a table nested in another table's cell. "" otherwise.
std::string WhatStandsBetween(std::string_view text, std::string_view name, const TableLayout& layout,
                              const Places& places) {
  // Without a start marker, or with the end marker missing (0) or not after it, there is no
  // stretch to look at. The empty answer makes CheckTable fall back on FailureDetail.
  if (layout.start_marker == 0 || layout.end_marker <= layout.start_marker) return "";
  // from is the offset just past the start marker and to the offset of the end marker's "#", so
  // neither marker's own text is searched.
  const auto from = static_cast<size_t>(layout.start_marker - 1) + TableStartMarker(name).size();
  const auto to = static_cast<size_t>(layout.end_marker - 1);
  const std::vector<TableRow> rows = FindTableRows(text, from, to);
  // One row that ends before the end marker is enough: the table is a real one, and the failure
  // lies in its markup, which FailureDetail explains.
  if (std::any_of(rows.begin(), rows.end(), [to](const TableRow& row) { return row.end <= to; })) return "";
  const auto at = [&places](int32_t p) { return Where(places.At(p - 1)); };
  // Nested rows count only once no complete row of the text was found, so a normal table with
  // another inside a cell is not called nested.
  if (!FindNestedRows(text, from, to).empty()) {
    return "the table between the start marker at " + at(layout.start_marker) + " and the end marker at " +
           at(layout.end_marker) +
           " is nested in a cell of another table; vorrel-check --fix rewrites it so that its own row is repeated";
  }
  // Rows were found but they end past the end marker, so that marker stands inside a row. Saying
  // that there is no table would be untrue.
  if (!rows.empty()) return "";
  return "there is no table between the start marker at " + at(layout.start_marker) + " and the end marker at " +
         at(layout.end_marker) + "; " + NoTableAdvice();
}

// The markers in text[first..last] (1-based) other than the table's own, as "#A# at 1:2 (byte 1)";
// markers are the text's, left to right.
std::string MarkersWithin(const MarkerList& markers, int32_t first, int32_t last, std::string_view name) {
  // The table's own two markers are meant to vanish in the expansion, so they are built here to be
  // skipped; another table's or a picture's marker in the same stretch is a loss.
  const std::string start = TableStartMarker(name);
  const std::string end = TableEndMarker(name);
  std::vector<std::string> list;
  // The 1-based ends become offsets here, widened to 64 bits before the subtraction so that it
  // cannot overflow.
  for (const FoundMarker& marker : markers.Between(int64_t{first} - 1, int64_t{last} - 1)) {
    if (marker.text == start || marker.text == end) continue;
    list.push_back(marker.text + " at " + Where(marker.at));
  }
  return ListOf(list);
}

// What the row template lacks or holds that its remarks tell: its row's end and definition, the
// table rows of one copy; and the visible text after the last of them, which it returns.
std::string ReadRowTemplate(std::string_view row_template, TableCheck& check) {
  const RowWords words = FindRowWords(row_template);
  // Without a row end the other facts have nothing to be measured against: the definition flag and
  // the row count keep their initial values, and no text counts as standing after the row.
  if (words.row_end == std::string_view::npos) {
    check.no_row_end = true;
    return "";
  }
  // A definition that comes only after the row's end does not define that row, so it counts as
  // missing too.
  check.no_row_definition = words.row_definition == std::string_view::npos || words.row_definition > words.row_end;
  // One copy can hold several table rows, when the end marker stands some rows below the one where
  // the copy starts.
  check.rows_per_copy = static_cast<int32_t>(FindTableRows(row_template, 0, row_template.size()).size());
  return VisibleText(row_template.substr(words.last_row_end)).text();
}

// What a found layout cuts and repeats, and the surprises it holds; the check's remarks and
// text after the row are kept in the two given, which must last as long as it.
void DescribeFound(std::string_view text, std::string_view name, const TableLayout& layout, const Places& places,
                   const MarkerList& markers, TableCheck& check, std::vector<Remark>& remarks,
                   std::string& text_after_row) {
  const auto at = [&places](int32_t p) { return Where(places.At(p - 1)); };
  // The last position belongs to the region: a region of 20 bytes that starts at 11 ends at 30.
  const auto region_last = layout.region_start + toolkit::Length(layout.region) - 1;
  check.region_from = places.At(layout.region_start - 1);
  check.region_to = places.At(region_last - 1);
  check.row_start = places.At(layout.row_start - 1);
  // Every copy of the row adds this balance to the report, so a figure other than 0 grows with the
  // number of rows.
  check.open_groups_per_row = GroupBalance(layout.row_template);

  // A "{\rtlch" too close to a marker is passed over for an earlier one: more is cut than meant.
  const int32_t start_group = NearestMarkerGroupBefore(text, layout.start_marker);
  // The layout search accepts only a group with enough room before the marker. If the nearest
  // group is not where the region starts, it was refused and an earlier one was taken.
  if (start_group != layout.region_start) {
    remarks.push_back({true, "the \"{\\rtlch\" nearest the start marker, at " + at(start_group) + ", has only " +
                                 Counted(RoomBefore(start_group, layout.start_marker), "character") +
                                 " before its \"#\" and is passed over: the cut begins at the earlier one at " +
                                 at(layout.region_start) + ", so the " +
                                 Counted(layout.head_end - layout.region_start, "byte") +
                                 " from there are taken from their place and repeated at the head of every row"});
  }
  // The row template is the head, then the body up to the end marker's group.
  const int32_t body = toolkit::Length(layout.row_template) - layout.head_length;
  const int32_t end_group = NearestMarkerGroupBefore(text, layout.end_marker);
  // The first position after the repeated body. With a row template of 70 bytes, a head of 20 and
  // the row start at 101, the body is 50 bytes and the cut is at 151.
  const int32_t cut = layout.row_start + body;
  // A negative body would put the cut before the row start and make the positions meaningless, so
  // both this test and the one for text lost at the back leave it out.
  if (body >= 0 && end_group > cut) {
    remarks.push_back({true, "the \"{\\rtlch\" nearest the end marker, at " + at(end_group) + ", has only " +
                                 Counted(RoomBefore(end_group, layout.end_marker), "character") +
                                 " before its \"#\" and is passed over: the row ends at the earlier one at " + at(cut) +
                                 ", and the " + Counted(layout.end_marker - cut, "byte") +
                                 " from there to the end marker are dropped"});
  }

  // Must be taken before any further remark is added: CheckTable passes an empty list, so the size
  // is now the number of groups passed over, 0 to 2.
  check.passed_over = static_cast<int32_t>(remarks.size());
  // This fills the caller's string, so it has to come before check.text_after_row is set from it
  // below.
  text_after_row = ReadRowTemplate(layout.row_template, check);
  check.row_template = layout.row_template;
  // substr stops at the end of the text, so a row that starts close to it is quoted with fewer
  // characters.
  check.row_start_text = text.substr(static_cast<size_t>(layout.row_start - 1), kRowStartShown);
  check.text_after_row = text_after_row;

  // What the expansion drops around the repeated text should hold nothing but the table's markers.
  const std::string last_row_hint =
      "; the repeated row is the first one with \" \\ltrrow\" after the start marker, which some word processors "
      "write only in a table's last row: make the row to repeat the last row of its table, or run vorrel-check --fix";
  // The head ends just before head_end and the body begins at row_start. What lies between is in
  // neither, so no copy of the row carries it.
  const std::string front_lost = MarkersWithin(markers, layout.head_end, layout.row_start - 1, name);
  // A lost marker is the more telling sign, so a whole lost row is looked for only when no marker
  // is named; this gap gives one remark at most.
  if (!front_lost.empty()) {
    remarks.push_back({true, "the text dropped between the start marker and the repeated row holds " + front_lost +
                                 ": it is lost" + last_row_hint});
  } else if (const size_t row =
                 FindRowEnd(text, static_cast<size_t>(layout.head_end - 1), static_cast<size_t>(layout.row_start - 1));
             row != std::string_view::npos) {
    // FindRowEnd returns an offset from 0, so it goes to Places directly and not through at, which
    // would subtract one more.
    remarks.push_back({true,
                       "the text dropped between the start marker and the repeated row holds a whole "
                       "table row (\"\\row\" at " +
                           Where(places.At(static_cast<int64_t>(row))) + "): it is lost" + last_row_hint});
  }
  if (body >= 0) {
    // From the cut to the region's end nothing is repeated. The table's own end marker may lie
    // here, and MarkersWithin leaves it out.
    const std::string back_lost = MarkersWithin(markers, cut, region_last, name);
    if (!back_lost.empty()) {
      remarks.push_back(
          {true, "the text dropped from " + at(cut) + " to the end of the table holds " + back_lost + ": it is lost"});
    }
  }
}

// text[first..last], 1-based and both included.
std::string_view Cut(std::string_view text, int32_t first, int32_t last) {
  // Cut(text, 5, 7) is substr(4, 3). last may be first - 1, which gives an empty view, as when a
  // picture's marker opens its stretch; anything smaller would turn into a huge count and return
  // the rest of the text.
  return text.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1));
}

bool Within(int32_t p, const PictureStretch& stretch) { return p >= stretch.first && p <= stretch.last; }

}  // namespace

// The short reason, made from the layout alone without places. CheckTable writes it first and
// appends what WhatStandsBetween or FailureDetail can add.
std::string FailedStep(const TableLayout& layout, std::string_view name) {
  const std::string table(name);
  switch (layout.step) {
    case TableLayoutStep::kFound:
      return "";
    case TableLayoutStep::kNoStartMarker:
      return "no start marker #TABLE" + table + "#";
    case TableLayoutStep::kNoEndMarker:
      return "no end marker #" + table + "TABLE#";
    case TableLayoutStep::kNoOpeningGroup:
      return "no \"{\\rtlch\" with at least " + InWords(kMarkerGroupRoom) + " characters before the start marker";
    case TableLayoutStep::kRegionEndsBeforeStart:
    case TableLayoutStep::kStartMarkerOutsideRegion:
      return "the end marker comes before the start marker";
    case TableLayoutStep::kNoRowStart:
      return "no \" \\ltrrow\" after the start marker, where vorrel's repeated row would start";
    case TableLayoutStep::kNoClosingGroup:
      // One step covers two failures, and closing_brace tells them apart in the same way as in
      // FailureDetail.
      if (layout.closing_brace == 0) return "no \"}\" after the end marker";
      return "no \"{\\rtlch\" with at least " + InWords(kMarkerGroupRoom) + " characters before the end marker";
  }
  return "";
}

// For a single table by name. It searches the layout and lists the markers of the whole text on
// each call, work that CheckTables does once for all its tables.
TableList CheckTable(std::string_view text, std::string_view name, const Places& places) {
  TableList table;
  CheckTable(text, name, FindTableLayout(text, name), places, ListMarkers(text, places), table);
  return table;
}

// Adds exactly one entry to tables, whether the layout was found or not. layout must come from the
// same text and name, since its positions are used to cut that text.
void CheckTable(std::string_view text, std::string_view name, const TableLayout& layout, const Places& places,
                const MarkerList& markers, TableList& tables) {
  TableCheck check;
  check.name = name;
  check.step = layout.step;
  std::vector<Remark> remarks;
  if (layout.step == TableLayoutStep::kFound) {
    // Declared here and not inside DescribeFound because check goes on using it until Add has been
    // called.
    std::string text_after_row;
    DescribeFound(text, name, layout, places, markers, check, remarks, text_after_row);
    check.remarks = remarks;
    tables.Add(check);
    return;
  }
  std::string remark = "not expanded: " + FailedStep(layout, name);
  // The order matters: what stands between the markers is the truer reason, and FailureDetail
  // would blame the markup instead. Clearing rows_of_the_text makes SayTablesNeedFix leave this
  // table's own reason in place.
  if (const std::string between = WhatStandsBetween(text, name, layout, places); !between.empty()) {
    remark += "; " + between;
    check.rows_of_the_text = false;
  } else if (const std::string detail = FailureDetail(text, name, layout, places); !detail.empty()) {
    remark += "; " + detail;
  }
  remarks.push_back({true, remark});
  // Set after the last push_back, so that check has the finished list.
  check.remarks = remarks;
  tables.Add(check);
}

// Tells what would go wrong if the picture replaced the whole stretch, not just its marker. Up to
// three problems come back; an empty list means that none of these was found.
std::vector<Remark> PictureCutProblems(std::string_view text, std::string_view name, const PictureStretch& stretch,
                                       const Places& places) {
  constexpr std::string_view kOwnRun = ": put the marker alone in a run of its own, or run vorrel-check --fix";
  std::vector<Remark> problems;
  // The 1-based position after the marker: a marker of 10 characters at 20 gives 30. If the
  // stretch ends at 29, the cut after it is empty.
  const int32_t after_marker = stretch.marker + toolkit::Length(PictureMarker(name));
  // Text a reader would see, on either side of the marker, goes with it; so does a paragraph end.
  const std::string lost_before = VisibleText(Cut(text, stretch.first, stretch.marker - 1)).text();
  const std::string lost_after = VisibleText(Cut(text, after_marker, stretch.last)).text();
  // Visible text made only of line feeds would quote as nothing readable, so it is named as a
  // paragraph end. An empty string would pass this test too, so it is called only for a side that
  // lost something.
  const auto said = [](const std::string& lost) {
    return lost.find_first_not_of('\n') == std::string::npos ? std::string("a paragraph end")
                                                             : "the text " + Quote(lost, 30);
  };
  // When further markers were swallowed, they would show up as lost text after this one; the last
  // problem below reports them by count, so this one keeps quiet.
  if ((!lost_before.empty() || !lost_after.empty()) && stretch.cut_groups == 0) {
    std::string lost;
    if (!lost_before.empty()) lost += said(lost_before) + " before it";
    if (!lost_before.empty() && !lost_after.empty()) lost += " and ";
    if (!lost_after.empty()) lost += said(lost_after) + " after it";
    problems.push_back({true, lost + " goes with the marker" + std::string(kOwnRun)});
  }
  // The stretch should close one group more than it opens, as "\f0 #...#}" does, which gives -1.
  // Any other balance means that it takes in a brace whose partner stays in the report.
  if (GroupBalance(Cut(text, stretch.first, stretch.last)) != -1) {
    problems.push_back({true,
                        "the text the picture replaces holds \"{\" or \"}\" of other groups: the report's "
                        "groups would no longer match" +
                            std::string(kOwnRun)});
  }
  if (stretch.cut_groups > 0) {
    problems.push_back({true, Counted(stretch.cut_groups, "more marker") + " up to " +
                                  Where(places.At(stretch.last - 1)) +
                                  " follow with no \"\\\" of their own before them: their cut begins inside "
                                  "this picture and cuts it short"});
  }
  return problems;
}

// occurrences holds the marker's 1-based positions in ascending order, which the lower_bound below
// depends on. Markers with a stretch become places with their problems; the others become remarks
// on the name.
void CheckPicture(std::string_view text, std::string_view name, const Places& places,
                  std::span<const int32_t> occurrences, PictureList& pictures) {
  const std::string marker = PictureMarker(name);
  const int32_t marker_length = toolkit::Length(marker);
  const PicturePlaces found = FindPicturePlaces(text, name, occurrences);
  const auto at = [&places](int32_t p) { return Where(places.At(p - 1)); };

  for (const PictureStretch& stretch : found.stretches) {
    const std::vector<Remark> problems = PictureCutProblems(text, name, stretch, places);
    const int32_t after_marker = stretch.marker + marker_length;
    pictures.AddPlace({places.At(stretch.marker - 1), places.At(stretch.first - 1), places.At(stretch.last - 1),
                       Cut(text, stretch.first, stretch.marker - 1), Cut(text, after_marker, stretch.last), problems});
  }

  // Markers that no stretch took, each found after the one before as a search would find it.
  std::vector<Remark> remarks;
  auto stretch = found.stretches.begin();
  // Each step goes to the first occurrence at or after the end of this one, so overlapping hits
  // are skipped. With a marker of 10 characters at 50, a hit at 59 is passed over and one at 60 is
  // taken.
  for (auto next = occurrences.begin(); next != occurrences.end();
       next = std::lower_bound(next, occurrences.end(), *next + marker_length)) {
    const int32_t p = *next;
    // unclosed is 0 when each marker has a "}" after it. From that position on none can have one,
    // so a single remark stands for all the rest and the walk ends.
    if (found.unclosed != 0 && p >= found.unclosed) {
      remarks.push_back({true, marker + " at " + at(found.unclosed) +
                                   " has no \"}\" after it: it and the text after it are left as they are"});
      break;
    }
    // The stretches run left to right, apart: the one that may hold p is the first not before it.
    while (stretch != found.stretches.end() && stretch->last < p) ++stretch;
    // A marker inside a stretch needs no remark here, even when it is not the one the stretch was
    // made for: PictureCutProblems has already reported it as swallowed.
    if (stretch == found.stretches.end() || !Within(p, *stretch)) {
      remarks.push_back({true, marker + " at " + at(p) + " has no \"\\\" before it: it is left as it is"});
    }
  }
  // AddPlace was given no name, so this call has to follow the picture's last place and come
  // before the next picture's first.
  pictures.Add(name, remarks);
}

// The MarkerList made here lasts until the call returns, long enough for the search.
TableList CheckTables(std::string_view text, const std::vector<FoundMarker>& markers, const Places& places) {
  return CheckTables(text, MarkerList(markers), places);
}

TableList CheckTables(std::string_view text, const MarkerList& markers, const Places& places) {
  // Names are taken from start and end markers alike, so a table with only one of the two is still
  // checked and its missing partner reported.
  const std::vector<std::string> names = markers.Names({MarkerKind::kTableStart, MarkerKind::kTableEnd});
  // A template without tables is not searched for them.
  if (names.empty()) return {};
  // One search of the text serves all the names, in place of two searches for each table.
  const MarkerOccurrences occurrences = FindLayoutMarkers(text);
  // Gives the first position of a marker, or 0 when it does not occur, the same value the layout
  // uses for not found.
  const auto first = [&occurrences](const std::string& marker) {
    const std::span<const int32_t> places = occurrences.Of(marker);
    return places.empty() ? 0 : places.front();
  };
  TableList tables;
  tables.Reserve(names.size());  // room made at once leaves no grown list behind in the heap
  for (const std::string& name : names) {
    const int32_t start = first(TableStartMarker(name));
    // The end marker is looked up only when there is a start marker. It is the first one in the
    // whole text, even if it stands before the start, and the layout search then judges the order.
    const TableLayout layout = FindTableLayout(text, name, start, start == 0 ? 0 : first(TableEndMarker(name)));
    CheckTable(text, name, layout, places, markers, tables);
  }
  tables.ShrinkToFit();
  return tables;
}

PictureList CheckPictures(std::string_view text, const MarkerList& markers, const Places& places) {
  const std::vector<std::string> names = markers.Names({MarkerKind::kPicture});
  if (names.empty()) return {};
  const MarkerOccurrences occurrences = FindLayoutMarkers(text);
  PictureList pictures;
  // A place holds at least one marker: there are no more places than markers. Room made at
  // once leaves no grown list behind in the heap.
  size_t markers_found = 0;
  // Overlapping hits and markers inside another's stretch are counted too, so this is an upper
  // bound and not the number of places.
  for (const std::string& name : names) markers_found += occurrences.Of(PictureMarker(name)).size();
  pictures.Reserve(names.size(), markers_found);
  for (const std::string& name : names) CheckPicture(text, name, places, occurrences.Of(PictureMarker(name)), pictures);
  // Gives back the room reserved for markers that became no place.
  pictures.ShrinkToFit();
  return pictures;
}

}  // namespace report::check
