// Tests of the walk's pieces: a line's kind and request, the rows a table line takes, and what
// an observer of the walk is shown.
#include "report/driver.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/unique_folder.h"

namespace report {
namespace {

TEST(DataLine, KindIsFieldOneComparedExactly) {
  const struct {
    std::string_view line;
    LineKind kind;
  } cases[] = {
      {"", LineKind::kEmpty},
      {":x", LineKind::kEmpty},
      {"#", LineKind::kComment},
      {"#:note", LineKind::kComment},
      {"# note", LineKind::kField},  // field 1 is "# note", not "#"
      {"TABLE:Items:3", LineKind::kTable},
      {"TABLE", LineKind::kTable},
      {"table:Items:3", LineKind::kField},
      {" TABLE:Items:3", LineKind::kField},
      {"PICTURE:logo:a.png", LineKind::kPicture},
      {"NAME:x", LineKind::kField},
  };
  for (const auto& c : cases) EXPECT_EQ(KindOf(c.line), c.kind) << c.line;
}

// What a line asks for, and the rows the walk passes over for it, which RowsTaken knows alone.
TEST(DataLine, RequestAndRowsTaken) {
  const struct {
    std::vector<std::string_view> lines;  // the line asked about is the first
    LineKind kind;
    std::string name;
    std::string path;
    int32_t row_count;
    int32_t rows;
  } cases[] = {
      {{"TABLE: Items :2", "A:1", "A:2", "A:3"}, LineKind::kTable, "Items", "", 2, 2},
      {{"TABLE:Items:5", "A:1", "A:2"}, LineKind::kTable, "Items", "", 5, 2},  // only two lines follow
      {{"TABLE:Items:-2", "A:1"}, LineKind::kTable, "Items", "", -2, 0},
      {{"TABLE:Items:none", "A:1"}, LineKind::kTable, "Items", "", 0, 0},
      {{"TABLE: :2", "A:1", "A:2"}, LineKind::kTable, "", "", 2, 0},  // no name: the rows are lines of their own
      {{"PICTURE: logo :C:\\pics\\a.png"}, LineKind::kPicture, "logo", "C:\\pics\\a.png", 0, 0},
      {{"PICTURE:logo:pics/a.png", "A:1"}, LineKind::kPicture, "logo", "pics/a.png", 0, 0},
      {{"NAME:x", "A:1"}, LineKind::kField, "", "", 0, 0},
  };
  for (const auto& c : cases) {
    const LineRequest request = ReadLine(c.lines, 0);
    EXPECT_EQ(request.kind, c.kind) << c.lines[0];
    EXPECT_EQ(request.name, c.name) << c.lines[0];
    EXPECT_EQ(request.path, c.path) << c.lines[0];
    EXPECT_EQ(request.row_count, c.row_count) << c.lines[0];
    EXPECT_EQ(request.rows, c.rows) << c.lines[0];
    EXPECT_EQ(RowsTaken(c.lines, 0), static_cast<size_t>(c.rows)) << c.lines[0];
  }
  const std::vector<std::string_view> spaced = {" KEY :x"};
  EXPECT_EQ(ReadLine(spaced, 0).key, " KEY ");
  const std::vector<std::string_view> table = {"TABLE:T: 3 "};
  EXPECT_EQ(ReadLine(table, 0).count, " 3 ");
}

// Keeps what it is shown of each line.
struct Recorder : WalkObserver {
  struct Seen {
    size_t index;
    LineRequest request;
    LineOutcome outcome;
  };
  void Line(const WalkLine& line, const LineRequest& request, const LineOutcome& outcome) override {
    seen.push_back({line.index, request, outcome});
  }
  std::vector<Seen> seen;
};

// An observer is shown each line once, its rows passed over, with what its operation did:
// the markers a field line filled and how often, the layout and passes of a table, the size,
// first bytes and places of a picture file read once.
TEST(Walk, ObserverIsShownWhatEachLineDid) {
  const testing_support::ScratchFolder folder("vorrel-walk-");
  const std::string picture = folder.Put("logo.png", "\x89PNG\r\n\x1A\nrest");
  const std::string templ =
      "{\\rtf1 #NAME# and #NAME#, #S1# {\\rtlch\\f0 \\fs20 #TABLEItems#}\\par \\trowd \\lastrow \\ltrrow"
      "\\cellx2000{\\rtlch\\f0 #ITEM1#\\cell}\\row {\\rtlch\\f0 \\fs20 #ItemsTABLE#}\\par {\\f0 #PICTURElogo#}}";
  const std::string data = "NAME:x\r\nTABLE:Items:2\r\nITEM:a\r\nITEM:b\r\nS:1,2\r\n#\r\nPICTURE:logo:" + picture;
  Recorder recorder;
  const std::string report = ApplyData(templ, data, &recorder);
  EXPECT_EQ(report, ApplyData(templ, data));

  ASSERT_EQ(recorder.seen.size(), 5u);
  const auto& name = recorder.seen[0];
  EXPECT_EQ(name.index, 0u);
  EXPECT_TRUE(name.outcome.applied);
  EXPECT_EQ(name.outcome.fills, (std::vector<MarkerFill>{{"#NAME#", 2, true}}));

  const auto& table = recorder.seen[1];
  EXPECT_EQ(table.index, 1u);
  EXPECT_EQ(table.request.rows, 2);
  EXPECT_EQ(table.outcome.table.layout.step, TableLayoutStep::kFound);
  EXPECT_EQ(table.outcome.table.passes, 1);
  EXPECT_FALSE(table.outcome.table.gave_up);

  const auto& list = recorder.seen[2];
  EXPECT_EQ(list.index, 4u);
  EXPECT_EQ(list.outcome.fills, (std::vector<MarkerFill>{{"#S1#", 1, true}, {"#S2#", 0, true}}));

  EXPECT_EQ(recorder.seen[3].request.kind, LineKind::kComment);
  EXPECT_FALSE(recorder.seen[3].outcome.applied);

  const PictureSeen& logo = recorder.seen[4].outcome.picture;
  EXPECT_TRUE(logo.read);
  EXPECT_EQ(logo.bytes, 12u);
  EXPECT_EQ(logo.head, "\x89PNG\r\n\x1A\n");
  ASSERT_EQ(logo.places.stretches.size(), 1u);
  EXPECT_EQ(logo.filled, 1);
  EXPECT_EQ(report.find("#PICTURElogo#"), std::string::npos);
}

// A picture that goes nowhere is still read for the observer, and a missing one says so.
TEST(Walk, PictureWithoutPlaceOrFile) {
  const testing_support::ScratchFolder folder("vorrel-walk-");
  const std::string picture = folder.Put("logo.gif", "GIF89a");
  const std::string templ = "{\\rtf1 no marker}";
  const std::string data = "PICTURE:logo:" + picture + "\r\nPICTURE:logo:" + folder.Name("none.png");
  Recorder recorder;
  EXPECT_EQ(ApplyData(templ, data, &recorder), templ);
  ASSERT_EQ(recorder.seen.size(), 2u);
  const PictureSeen& unplaced = recorder.seen[0].outcome.picture;
  EXPECT_TRUE(unplaced.read);
  EXPECT_EQ(unplaced.bytes, 6u);
  EXPECT_EQ(unplaced.head, "GIF89a");
  EXPECT_TRUE(unplaced.places.stretches.empty());
  EXPECT_EQ(unplaced.filled, 0);
  EXPECT_FALSE(recorder.seen[1].outcome.picture.read);
}

}  // namespace
}  // namespace report
