// ExpandTable and FindTableLayout: a two-cell table byte for byte, what each missing piece does, passes and limits.
#include "report/expand_table.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "report/fill_field.h"
#include "report/rules/table_layout.h"

namespace {

using report::TableLayoutStep;

const std::string kTwoCellTable =
    "{\\rtf1 {\\rtlch\\f0 \\fs20 #TABLEItems#}\\par \\trowd \\lastrow \\ltrrow\\cellx2000"
    "{\\rtlch\\f0 #ITEM1#\\cell}{\\rtlch\\f0 #ITEM2#\\cell}\\row {\\rtlch\\f0 \\fs20 #ItemsTABLE#}\\par}";
using Rows = std::vector<std::string_view>;
const Rows kRows = {"ITEM:Bolt,10", "ITEM:Nut,20"};

// The start marker's group, one table row and the end marker's group, as a word processor writes them.
std::string Table(const std::string& name, const std::string& cells) {
  return "{\\rtlch\\f0 \\fs20 #TABLE" + name + "#}\\par \\trowd \\lastrow \\ltrrow\\cellx2000" + cells +
         "\\row {\\rtlch\\f0 \\fs20 #" + name + "TABLE#}";
}

TEST(ExpandTable, TwoRowsFilledByteForByte) {
  EXPECT_EQ(report::ExpandTable(kTwoCellTable, "Items", kRows),
            "{\\rtf1 \r\n{\\rtlch\\f0 \\ltrrow\\cellx2000{\\rtlch\\f0 Bolt\\cell}{\\rtlch\\f0 10\\cell}\\row "
            "\r\n{\\rtlch\\f0 \\ltrrow\\cellx2000{\\rtlch\\f0 Nut\\cell}{\\rtlch\\f0 20\\cell}\\row \\par}");
}

TEST(FindTableLayout, PiecesOfATwoCellTable) {
  const report::TableLayout layout = report::FindTableLayout(kTwoCellTable, "Items");
  ASSERT_EQ(layout.step, TableLayoutStep::kFound);
  EXPECT_EQ(layout.start_marker, static_cast<int32_t>(kTwoCellTable.find("#TABLEItems#")) + 1);
  EXPECT_EQ(layout.end_marker, static_cast<int32_t>(kTwoCellTable.find("#ItemsTABLE#")) + 1);
  EXPECT_EQ(layout.region_start, 8);
  EXPECT_EQ(layout.head_end, static_cast<int32_t>(kTwoCellTable.find("\\fs20")) + 1);
  EXPECT_EQ(layout.row_start, static_cast<int32_t>(kTwoCellTable.find("\\ltrrow")) + 1);
  const size_t region_end = kTwoCellTable.find("#ItemsTABLE#}") + 13;
  EXPECT_EQ(layout.closing_brace, static_cast<int32_t>(region_end));
  EXPECT_EQ(layout.region, kTwoCellTable.substr(7, region_end - 7));
  EXPECT_EQ(layout.row_template,
            "{\\rtlch\\f0 \\ltrrow\\cellx2000{\\rtlch\\f0 #ITEM1#\\cell}{\\rtlch\\f0 #ITEM2#\\cell}\\row ");
}

TEST(ExpandTable, LayoutsThatLeaveTheTemplateUnchanged) {
  const std::string row = "{\\rtlch\\f0 #ITEM1#\\cell}";
  struct Case {
    const char* what;
    std::string templ;
    TableLayoutStep step;
  };
  const Case cases[] = {
      {"no start marker", "{\\rtf1 {\\rtlch\\f0 \\fs20 #ItemsTABLE#}\\par}", TableLayoutStep::kNoStartMarker},
      {"no end marker", "{\\rtf1 {\\rtlch\\f0 \\fs20 #TABLEItems#}\\par \\ltrrow " + row + "\\row }",
       TableLayoutStep::kNoEndMarker},
      {"rtlch too close to the start marker",
       "{\\rtf1 {\\rtlch #TABLEItems#}\\par \\trowd \\lastrow \\ltrrow\\cellx2000" + row +
           "\\row {\\rtlch\\f0 \\fs20 #ItemsTABLE#}\\par}",
       TableLayoutStep::kNoOpeningGroup},
      {"region would end before it starts",
       "{\\rtf1 {\\rtlch\\f0 \\fs20 #ItemsTABLE#}\\par {\\rtlch\\f0 \\fs20 #TABLEItems#}\\par \\ltrrow" + row +
           "\\row }",
       TableLayoutStep::kRegionEndsBeforeStart},
      {"region ends before the start marker", "{\\rtf1 {\\rtlch\\f0 \\fs20 #ItemsTABLE#} #TABLEItems#}\\par}",
       TableLayoutStep::kStartMarkerOutsideRegion},
      {"no ltrrow",
       "{\\rtf1 {\\rtlch\\f0 \\fs20 #TABLEItems#}\\par \\trowd " + row +
           "\\row {\\rtlch\\f0 \\fs20 #ItemsTABLE#}\\par}",
       TableLayoutStep::kNoRowStart},
      {"no brace after the end marker", "{\\rtf1 " + Table("Items", row).substr(0, Table("Items", row).size() - 1),
       TableLayoutStep::kNoClosingGroup},
      {"only brace after the end marker is the last byte", "{\\rtf1 " + Table("Items", row),
       TableLayoutStep::kNoClosingGroup},
      {"end marker's rtlch too close, none earlier",
       "{\\rtf1 {\\rtlch     #TABLEItems#}\\par \\ltrrow\\cellx2000 x\\cell\\row {\\rtlch #ItemsTABLE#}\\par}",
       TableLayoutStep::kNoClosingGroup},
      {"other table's name", "{\\rtf1 " + Table("Parts", row) + "\\par}", TableLayoutStep::kNoStartMarker},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(report::FindTableLayout(c.templ, "Items").step, c.step);
    EXPECT_EQ(report::ExpandTable(c.templ, "Items", kRows), c.templ);
  }
}

TEST(ExpandTable, EmptyRowListCutsTheTableOut) {
  EXPECT_EQ(report::ExpandTable(kTwoCellTable, "Items", {}), "{\\rtf1 \\par}");
}

TEST(ExpandTable, TwoMarkedTablesGetAllRowsEach) {
  const std::string templ = "{\\rtf1 " + Table("T", "{\\rtlch\\f0 A#V1#\\cell}") + "\\par " +
                            Table("T", "{\\rtlch\\f0 B#V1#\\cell}") + "\\par}";
  const std::string head = "\r\n{\\rtlch\\f0 \\ltrrow\\cellx2000";
  EXPECT_EQ(report::ExpandTable(templ, "T", Rows{"V:1,", "V:2,"}),
            "{\\rtf1 " + head + "{\\rtlch\\f0 A1\\cell}\\row " + head + "{\\rtlch\\f0 A2\\cell}\\row \\par " + head +
                "{\\rtlch\\f0 B1\\cell}\\row " + head + "{\\rtlch\\f0 B2\\cell}\\row \\par}");
}

// A second copy of the very same marked stretch is a stretch of the template like any
// other: it gets a pass of its own, with all the rows.
TEST(ExpandTable, IdenticalStretchesGetAPassEach) {
  const std::string table = Table("T", "{\\rtlch\\f0 #V1#\\cell}");
  const std::string templ = "{\\rtf1 " + table + " and " + table + "\\par}";
  const std::string row = "\r\n{\\rtlch\\f0 \\ltrrow\\cellx2000{\\rtlch\\f0 1\\cell}\\row ";
  report::TableSeen seen;
  EXPECT_EQ(report::ExpandTable(templ, "T", Rows{"V:1,"}, &seen), "{\\rtf1 " + row + " and " + row + "\\par}");
  EXPECT_EQ(seen.passes, 2);
}

// Row lines are field lines as they stand, whatever their key looks like to the driver.
TEST(ExpandTable, RowLinesAreFilledAsFieldLines) {
  const std::string templ = "{\\rtf1 " + Table("T", "{\\rtlch\\f0 #ITEM#|##|#PICTURE#|#ITEM2#\\cell}") + "\\par}";
  const std::string head = "\r\n{\\rtlch\\f0 \\ltrrow\\cellx2000{\\rtlch\\f0 ";
  EXPECT_EQ(report::ExpandTable(templ, "T", Rows{"ITEM:a b", ":x", "PICTURE:p"}),
            "{\\rtf1 " + head + "a b|##|#PICTURE#|#ITEM2#\\cell}\\row " + head +
                "#ITEM#|x|#PICTURE#|#ITEM2#\\cell}\\row " + head + "#ITEM#|##|p|#ITEM2#\\cell}\\row \\par}");
}

// "\par" goes from the head only, even inside "\pard"; the body repeats its own.
TEST(ExpandTable, ParagraphMarksLeaveTheHeadOnly) {
  const std::string templ =
      "{\\rtf1 {\\rtlch\\f0\\pard\\par \\fs20 #TABLEItems#}\\par \\ltrrow\\cellx2000{\\rtlch\\f0 #ITEM#\\cell}"
      "\\par\\row {\\rtlch\\f0 \\fs20 #ItemsTABLE#}\\par}";
  EXPECT_EQ(report::ExpandTable(templ, "Items", Rows{"ITEM:x"}),
            "{\\rtf1 \r\n{\\rtlch\\f0d \\ltrrow\\cellx2000{\\rtlch\\f0 x\\cell}\\par\\row \\par}");
}

// Unfilled markers stay in every row, so a later field line fills them all at once.
TEST(ExpandTable, UnfilledMarkersStayForLaterLines) {
  const std::string expanded = report::ExpandTable(kTwoCellTable, "Items", Rows{"ITEM:Bolt", "ITEM:Nut"});
  EXPECT_EQ(report::FillField(expanded, "ITEM:a,b"),
            "{\\rtf1 \r\n{\\rtlch\\f0 \\ltrrow\\cellx2000{\\rtlch\\f0 a\\cell}{\\rtlch\\f0 b\\cell}\\row "
            "\r\n{\\rtlch\\f0 \\ltrrow\\cellx2000{\\rtlch\\f0 a\\cell}{\\rtlch\\f0 b\\cell}\\row \\par}");
}

// Markers that the filled rows bring in are not expanded again: a row value that brings
// the whole marked stretch back, twice, gives one set of rows holding it, while the
// template's own later stretch still gets its pass.
TEST(ExpandTable, MarkersBroughtInByRowsAreNotExpandedAgain) {
  const std::string table = Table("T", "{\\rtlch\\f0 #V#\\cell}");
  const std::string templ = "{\\rtf1 " + table + "\\par " + Table("T", "{\\rtlch\\f0 second\\cell}") + "\\par}";
  report::TableSeen seen;
  const std::string result = report::ExpandTable(templ, "T", Rows{"V:" + table + table}, &seen);
  const std::string head = "\r\n{\\rtlch\\f0 \\ltrrow\\cellx2000{\\rtlch\\f0 ";
  EXPECT_EQ(result, "{\\rtf1 " + head + table + table + "\\cell}\\row \\par " + head + "second\\cell}\\row \\par}");
  EXPECT_EQ(seen.passes, 2);
}

// A pass whose rows would pass 2^31-1 bytes fails as exhausted memory; earlier passes stand.
TEST(ExpandTable, TooLongRowsLeaveTextAsBeforeTheFailedPass) {
  std::string many;
  for (int i = 0; i < 1000000; ++i) many += "#V#";
  const std::string small = Table("T", "{\\rtlch\\f0 #V#\\cell}");
  const std::string large = Table("T", "{\\rtlch\\f0 " + many + "\\cell}");
  const std::string row = "V:" + std::string(2200, 'x');
  const Rows rows = {row};

  EXPECT_EQ(report::ExpandTable("{\\rtf1 " + large + "\\par}", "T", rows), "{\\rtf1 " + large + "\\par}");
  EXPECT_EQ(report::ExpandTable("{\\rtf1 " + small + "\\par " + large + "\\par}", "T", rows),
            "{\\rtf1 \r\n{\\rtlch\\f0 \\ltrrow\\cellx2000{\\rtlch\\f0 " + std::string(2200, 'x') +
                "\\cell}\\row \\par " + large + "\\par}");
}

}  // namespace
