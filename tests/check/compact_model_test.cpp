// Unit tests of the check's compact model: markers as runs over one table of texts, split markers
// as shared layouts, split markers found in stretches of the visible text, the tables and the
// pictures' places in flat lists, and the problem count.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "report/check/diagnosis/check_template.h"
#include "report/check/diagnosis/template_markers.h"
#include "report/check/reading/places.h"
#include "report/check/reading/visible_text.h"
#include "report/check/result/marker_list.h"
#include "report/check/result/picture_list.h"
#include "report/check/result/split_markers.h"
#include "report/check/result/table_list.h"

namespace report::check {
namespace {

std::vector<int64_t> Offsets(const std::vector<FoundMarker>& markers) {
  std::vector<int64_t> offsets;
  for (const FoundMarker& marker : markers) offsets.push_back(marker.at.offset);
  return offsets;
}

TEST(MarkerList, SharesOneTextAmongAllMarkersOfIt) {
  const std::string text = "{#M##M##M#}\n#ITEM2# #M#\n#M##M#";
  const Places places(text);
  const MarkerList list = ListMarkers(text, places);
  EXPECT_EQ(list.size(), 7);
  EXPECT_EQ(list.texts(), (std::vector<std::string>{"#M#", "#ITEM2#"}));
  // Each marker as a search of its own place finds it: text, meaning and place.
  const std::vector<FoundMarker> markers(list.begin(), list.end());
  ASSERT_EQ(markers.size(), 7u);
  for (const FoundMarker& marker : markers) {
    const Place at = places.At(marker.at.offset);
    EXPECT_EQ(text.substr(static_cast<size_t>(marker.at.offset), marker.text.size()), marker.text);
    EXPECT_EQ(marker.at.line, at.line) << marker.at.offset;
    EXPECT_EQ(marker.at.column, at.column) << marker.at.offset;
    EXPECT_EQ(marker.name, marker.text == "#M#" ? "M" : "ITEM");
    EXPECT_EQ(marker.kind, marker.text == "#M#" ? MarkerKind::kField : MarkerKind::kItem);
    EXPECT_EQ(marker.item, marker.text == "#M#" ? 0 : 2);
  }
  EXPECT_EQ(Offsets(markers), (std::vector<int64_t>{1, 4, 7, 12, 20, 24, 27}));
  // Within a run of copies, from the middle of one copy on.
  EXPECT_EQ(Offsets(list.Between(5, 20)), (std::vector<int64_t>{7, 12, 20}));
  EXPECT_EQ(Offsets(list.Between(0, 0)), std::vector<int64_t>{});
}

// Offsets past 2^31 and 2^32 are kept whole, and a column of a line longer than 2^31 bytes wraps
// as Places counts it: int32_t(offset - line start) + 1.
TEST(MarkerList, CountsPlacesPastTwoToTheThirtyOne) {
  const auto column = [](int64_t offset) { return static_cast<int32_t>(offset) + 1; };  // one line from 0
  const int64_t first = (int64_t{1} << 31) - 2;
  MarkerList list;
  MarkerList::Adding adding(list);
  adding.Add("#AB#", Place{first, 1, column(first)}, 3);
  const int64_t far = (int64_t{1} << 32) + 5;
  adding.Add("#C#", Place{far, 1, column(far)});
  std::vector<FoundMarker> markers(list.begin(), list.end());
  ASSERT_EQ(markers.size(), 4u);
  for (size_t k = 0; k < 3; ++k) {
    const int64_t offset = first + 4 * static_cast<int64_t>(k);
    EXPECT_EQ(markers[k].at.offset, offset);
    EXPECT_EQ(markers[k].at.column, column(offset)) << k;
  }
  EXPECT_EQ(markers[3].at.offset, far);
  EXPECT_EQ(markers[3].at.column, 6);
  EXPECT_EQ(Offsets(list.Between(first + 5, far)), (std::vector<int64_t>{first + 8, far}));
}

// The compact list gives back every split marker as found, field by field, its markup placed
// on the lines it stands on, while markers of one layout share it.
TEST(SplitMarkerList, GivesBackEachMarkerAsFound) {
  const std::string rtf = "{\\rtf1 #S{\\b T}# x #S{\\b T}#\\par\n#NA\r\nME# #NA\r\nME#\n#A}{B# #S{\\b T}#}";
  const Places places(rtf);
  const std::vector<SplitMarker> found = FindSplitMarkers(rtf, places);
  const SplitMarkerList list = ListSplitMarkers(rtf, places);
  ASSERT_EQ(found.size(), 6u);
  ASSERT_EQ(list.size(), found.size());
  EXPECT_EQ(list.texts(), (std::vector<std::string>{"#ST#", "#NAME#", "#AB#"}));
  const auto same_place = [](const Place& a, const Place& b) {
    return a.offset == b.offset && a.line == b.line && a.column == b.column;
  };
  for (size_t i = 0; i < found.size(); ++i) {
    const SplitMarker kept = list[i];
    EXPECT_EQ(kept.text, found[i].text) << i;
    EXPECT_TRUE(same_place(kept.at, found[i].at)) << i;
    EXPECT_TRUE(same_place(kept.end, found[i].end)) << i;
    EXPECT_EQ(kept.changes_look, found[i].changes_look) << i;
    EXPECT_EQ(kept.escaped, found[i].escaped) << i;
    ASSERT_EQ(kept.markup.size(), found[i].markup.size()) << i;
    for (size_t k = 0; k < kept.markup.size(); ++k) {
      EXPECT_EQ(kept.markup[k].text, found[i].markup[k].text) << i;
      EXPECT_TRUE(same_place(kept.markup[k].at, found[i].markup[k].at)) << i << " " << k;
    }
  }
  EXPECT_EQ(found[3].end.line, 4);  // after the "\r\n" inside it
}

// The search that reads the visible text in stretches finds what the search over the whole of
// it finds, with markers and "#"s across the stretches' ends and a name longer than a stretch.
TEST(SeenSplitMarkers, FoundInStretchesAsInTheWholeText) {
  const std::string long_name(200 * 1024, 'N');
  for (const size_t pad : {65530u, 65533u, 65535u, 65536u, 65540u}) {
    std::string rtf = "{\\rtf1 " + std::string(pad, 'x');
    for (int k = 0; k < 3000; ++k) rtf += k % 3 == 0 ? "#S{\\b T}#" : k % 3 == 1 ? "##A}{B#" : "#C\\'c9#x#D#";
    rtf += "#" + long_name + "}{#";
    rtf += "}";
    const VisibleText shown(rtf);
    const std::vector<SeenMarker> whole = FindSeenSplitMarkers(rtf, shown);
    const std::vector<bool> looks = ChangesLook(rtf, whole);
    std::vector<SeenMarker> seen;
    std::vector<bool> seen_looks;
    VisitSeenSplitMarkers(rtf, [&](const SeenMarker& marker, bool changes_look) {
      seen.push_back(marker);
      seen_looks.push_back(changes_look);
    });
    ASSERT_EQ(seen.size(), whole.size()) << pad;
    EXPECT_EQ(seen_looks, looks) << pad;
    for (size_t i = 0; i < whole.size(); ++i) {
      EXPECT_EQ(seen[i].typed, whole[i].typed) << pad << " " << i;
      EXPECT_EQ(seen[i].from, whole[i].from) << pad << " " << i;
      EXPECT_EQ(seen[i].to, whole[i].to) << pad << " " << i;
      ASSERT_EQ(seen[i].chars.size(), whole[i].chars.size()) << pad << " " << i;
      for (size_t c = 0; c < whole[i].chars.size(); ++c) {
        EXPECT_EQ(seen[i].chars[c].offset, whole[i].chars[c].offset);
        EXPECT_EQ(seen[i].chars[c].width, whole[i].chars[c].width);
      }
    }
  }
}

// The pictures' places kept in one list: each picture gets its own, in order, with a picture of
// none before the others and the one faulty place in the middle of three keeping its problem.
TEST(PictureList, GivesEachPictureItsOwnPlaces) {
  const std::string rtf =
      "#PICTUREd#{\\rtf1 {\\f0 #PICTUREa#}\\par {\\f0 x#PICTUREa#y}\\par {\\f0 #PICTUREa#}\\par {\\f0 #PICTUREb#}}";
  const CheckResult result = CheckTemplate("t.rtf", rtf, std::nullopt, std::nullopt);
  const PictureList& pictures = result.pictures;
  ASSERT_EQ(pictures.size(), 3u);
  struct Expected {
    std::string name;
    std::vector<int64_t> markers;
    std::vector<std::string> removed;  // before and after, place by place
    std::vector<size_t> problems;      // place by place
    size_t remarks;
  };
  const Expected expected[] = {{"d", {}, {}, {}, 1},
                               {"a", {22, 44, 66}, {"\\f0 ", "}", "\\f0 x", "y}", "\\f0 ", "}"}, {0, 1, 0}, 0},
                               {"b", {87}, {"\\f0 ", "}"}, {0}, 0}};
  for (size_t i = 0; i < pictures.size(); ++i) {
    const PictureCheck picture = pictures[i];
    const Expected& want = expected[i];
    EXPECT_EQ(picture.name, want.name);
    EXPECT_EQ(picture.remarks.size(), want.remarks) << want.name;
    std::vector<int64_t> markers;
    std::vector<std::string> removed;
    std::vector<size_t> problems;
    for (const PicturePlace& place : pictures.PlacesOf(picture)) {
      markers.push_back(place.marker.offset);
      removed.emplace_back(place.removed_before);
      removed.emplace_back(place.removed_after);
      problems.push_back(place.problems.size());
      EXPECT_EQ(rtf.substr(static_cast<size_t>(place.from.offset), place.removed_before.size()), place.removed_before);
    }
    EXPECT_EQ(markers, want.markers) << want.name;
    EXPECT_EQ(removed, want.removed) << want.name;
    EXPECT_EQ(problems, want.problems) << want.name;
  }
  EXPECT_EQ(ProblemCount(result), 2);
}

// A place comes back as it was added, whether its ends lie on its marker's line (kept as
// distances from it) or on other lines (kept whole), and whether its removed texts are those
// of the place before (kept once), the same bytes split otherwise, or texts of their own.
TEST(PictureList, GivesBackEachPlaceAsAdded) {
  const std::vector<Remark> problem = {{true, "p"}};
  const std::vector<PicturePlace> added = {
      {{10, 1, 11}, {5, 1, 6}, {25, 1, 26}, "ab", "c", {}},
      {{40, 2, 3}, {36, 1, 30}, {60, 3, 4}, "a", "bc", problem},  // the ends on other lines
      {{70, 3, 14}, {69, 3, 13}, {80, 3, 24}, "ab", "c", {}},
      {{90, 3, 34}, {88, 3, 32}, {100, 3, 44}, "ab", "c", {}},
      {{120, 4, 2}, {119, 4, 1}, {130, 5, 1}, "", "", {}},  // to alone on another line
  };
  PictureList pictures;
  for (size_t i = 0; i < added.size(); ++i) {
    pictures.AddPlace(added[i]);
    if (i == 1 || i == 4) pictures.Add(i == 1 ? "a" : "b", {});
  }
  pictures.ShrinkToFit();
  std::vector<PicturePlace> places = pictures.PlacesOf(pictures[0]);
  for (const PicturePlace& place : pictures.PlacesOf(pictures[1])) places.push_back(place);
  ASSERT_EQ(places.size(), added.size());
  for (size_t i = 0; i < added.size(); ++i) {
    EXPECT_EQ(places[i].marker, added[i].marker) << i;
    EXPECT_EQ(places[i].from, added[i].from) << i;
    EXPECT_EQ(places[i].to, added[i].to) << i;
    EXPECT_EQ(places[i].removed_before, added[i].removed_before) << i;
    EXPECT_EQ(places[i].removed_after, added[i].removed_after) << i;
    EXPECT_EQ(places[i].problems.size(), added[i].problems.size()) << i;
  }
}

// A table comes back as it was added, its row's texts shared with the table before where they
// are the same and its own where they are not, its places on one line or on several.
TEST(TableList, GivesBackEachTableAsAdded) {
  std::vector<TableCheck> added(3);
  const std::vector<Remark> remarks = {{true, "r"}};
  const std::string_view row = "\\ltrrow {#V#}\\cell\\row";
  for (size_t i = 0; i < added.size(); ++i) {
    TableCheck& table = added[i];
    table.name = i == 0 ? "t0" : i == 1 ? "t1" : "t2";
    table.row_template = i < 2 ? row : "\\ltrrow {#W#}\\cell\\row";
    table.row_start_text = i < 2 ? row.substr(0, 8) : "x";
    table.text_after_row = i == 2 ? "after" : "";
    table.open_groups_per_row = -static_cast<int64_t>(i);
    table.rows_per_copy = static_cast<int32_t>(i) + 1;
    table.region_from = {static_cast<int64_t>(100 * i), static_cast<int32_t>(i) + 1, 7};
    // The second table's places lie on one line, the others' region ends on the next line.
    table.region_to =
        i == 1 ? Place{150, 2, 57} : Place{static_cast<int64_t>(100 * i) + 50, static_cast<int32_t>(i) + 2, 3};
    table.row_start = {static_cast<int64_t>(100 * i) + 20, static_cast<int32_t>(i) + 1, 27};
    table.passed_over = i == 2 ? 1 : 0;
    if (i == 2) {
      table.step = TableLayoutStep::kNoRowStart;
      table.remarks = remarks;
    }
  }
  TableList tables;
  for (const TableCheck& table : added) tables.Add(table);
  tables.ShrinkToFit();
  ASSERT_EQ(tables.size(), added.size());
  for (size_t i = 0; i < added.size(); ++i) {
    const TableCheck table = tables[i];
    const TableCheck& want = added[i];
    EXPECT_EQ(table.name, want.name);
    EXPECT_EQ(table.step, want.step) << i;
    EXPECT_EQ(table.row_template, want.row_template) << i;
    EXPECT_EQ(table.row_start_text, want.row_start_text) << i;
    EXPECT_EQ(table.text_after_row, want.text_after_row) << i;
    EXPECT_EQ(table.open_groups_per_row, want.open_groups_per_row) << i;
    EXPECT_EQ(table.rows_per_copy, want.rows_per_copy) << i;
    EXPECT_EQ(table.region_from, want.region_from) << i;
    EXPECT_EQ(table.region_to, want.region_to) << i;
    EXPECT_EQ(table.row_start, want.row_start) << i;
    EXPECT_EQ(table.passed_over, want.passed_over) << i;
    EXPECT_EQ(table.remarks.size(), want.remarks.size()) << i;
  }
}

// The tables kept in one list: each gets back its own texts and remarks, with a table not
// found (its remark kept as a sentence) between two found ones (their texts kept as bytes).
TEST(TableList, GivesEachTableItsOwnTextsAndRemarks) {
  const std::string group = "{\\rtlch\\fcs1 \\af0 ";
  const std::string rtf = "{\\rtf1\\ansi " + group + "#TABLEa#}\\trowd\\cellx900 \\ltrrow {#V#}\\cell\\row" + group +
                          "#aTABLE#}\\par " + group + "#TABLEb#}\\par " + group +
                          "#TABLEc#}\\trowd\\cellx900 \\ltrrow {#W#}\\cell\\row\\par x" + group + "#cTABLE#}}";
  const CheckResult result = CheckTemplate("t.rtf", rtf, std::nullopt, std::nullopt);
  const TableList& tables = result.tables;
  ASSERT_EQ(tables.size(), 3u);
  struct Expected {
    std::string name;
    bool found;
    std::string row_template, row_start_text, text_after_row;
    size_t remarks;
  };
  const Expected expected[] = {
      {"a", true, "{\\rtlch\\fcs1 \\ltrrow {#V#}\\cell\\row", "\\ltrrow {#V#}\\cell\\row{\\", "", 0},
      {"b", false, "", "", "", 1},
      {"c", true, "{\\rtlch\\fcs1 \\ltrrow {#W#}\\cell\\row\\par x", "\\ltrrow {#W#}\\cell\\row\\p", "\nx", 0}};
  for (size_t i = 0; i < tables.size(); ++i) {
    const TableCheck table = tables[i];
    const Expected& want = expected[i];
    EXPECT_EQ(table.name, want.name);
    EXPECT_EQ(table.found(), want.found) << want.name;
    EXPECT_EQ(table.row_template, want.row_template) << want.name;
    EXPECT_EQ(table.row_start_text, want.row_start_text) << want.name;
    EXPECT_EQ(table.text_after_row, want.text_after_row) << want.name;
    EXPECT_EQ(table.remarks.size(), want.remarks) << want.name;
  }
  EXPECT_EQ(tables[1].remarks[0].text.rfind("not expanded: no end marker #bTABLE#", 0), 0u);
  EXPECT_EQ(ProblemCount(result), 4);
}

// Problems are counted without being listed: the count is the list's length, whatever kinds
// of remark and however many of one kind there are.
TEST(ProblemCount, IsTheLengthOfTheList) {
  std::string rtf = "{\\rtf1 #TABLEt# #PICTUREp#";
  for (int k = 0; k < 500; ++k) rtf += " #A}{B#";
  rtf += "}";
  const CheckResult result = CheckTemplate("t.rtf", rtf, std::string("d.txt"), std::string_view("A:1\r\nX:2"));
  ASSERT_TRUE(result.run.has_value());
  EXPECT_EQ(result.split_markers.size(), 500u);
  EXPECT_EQ(ProblemCount(result), static_cast<int32_t>(Problems(result).size()));
  EXPECT_GT(ProblemCount(result), 500);
}

}  // namespace
}  // namespace report::check
