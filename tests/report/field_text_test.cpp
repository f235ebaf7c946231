// FieldText and the walk's field lines: the same bytes and fills as filling the flat text line by line.
#include "report/field_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "report/driver.h"
#include "report/fill_field.h"
#include "tests/support/line_by_line.h"

namespace {

using testing_support::LineByLine;

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i == 0 ? "" : "\r\n") + lines[i];
  return text;
}

void ExpectSameFills(const std::vector<report::MarkerFill>& got, const std::vector<report::MarkerFill>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].marker, want[i].marker);
    EXPECT_EQ(got[i].count, want[i].count) << got[i].marker;
    EXPECT_EQ(got[i].done, want[i].done) << got[i].marker;
  }
}

struct Case {
  std::string templ;
  std::vector<std::string> lines;
  std::string expected;  // the flat filling's text, written out where it shows a rule
};

TEST(FieldText, FillsAsTheFlatTextIsFilledLineByLine) {
  const Case cases[] = {
      // Leftmost first without overlap: of a chain sharing "#"s, the 1st, 3rd, ...
      {"#A#A#A#A# #A##A#", {"A:x"}, "xAxA# xx"},
      // First match wins: the later line finds its marker gone.
      {"#A# #A#", {"A:1", "A:2"}, "1 1"},
      // A value with "#" makes markers with the text around it, found by the next line.
      {"#A#B# #B#", {"A:x#", "B:y"}, "xy y"},
      {"p#A#q", {"A:#A##A#", "A:#A##A#", "A:1"}, "p1111q"},
      // A value joins the stretches on either side into a new name.
      {"#x#A#y#", {"A:B", "xBy:z"}, "z"},
      // Lists fill numbered markers in order; an item can bring a later item's marker in.
      {"#K1#|#K10#|#K11#|#K2#|#K12#", {"K:a,b,c,d,e,f,g,h,i,j,k"}, "a|j|k|b|#K12#"},
      {"#L1# #L2#", {"L:#L2#,y"}, "y y"},
      // Runs of "#", empty values, lines without a value, absent keys, NUL bytes.
      {"####A####", {"A:x", "A"}, "###x###"},
      {"##A## #A#", {"A:"}, "##A## #A#"},
      {"#A##B#", {"A:", "B:1"}, "#A#1"},
      {std::string("#V#\0#V#", 7), {std::string("V:x\0y", 5)}, std::string("x\0y\0x\0y", 7)},
      {"#NAME# #NAME1#", {"NAME:12:30", "NAME:\"a, b\"", "OTHER:q"}, "12 #NAME1#"},
      // A key holding "#" is not the index's: FieldLines fills it flat, between indexed lines.
      {"#A#B# #C#", {"C:1", "A#B:2", "C:3"}, "2 1"},
      {"a#A#B#b", {"A#B:#C#", "C:z"}, "azb"},
      // Empty and comment lines stand between field lines; a table or picture line ends a run.
      {"#A# #B#", {"A:1", "", "# note", "B:2"}, "1 2"},
      {"", {"A:1"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templ);
    const std::string data = Join(c.lines);
    EXPECT_EQ(LineByLine(c.templ, data), c.expected);
    EXPECT_EQ(report::ApplyData(c.templ, data), c.expected);

    // Line by line, each line's fills as the flat filling gives them.
    std::string flat = c.templ;
    report::FieldText text(c.templ, report::LongestMarkerName(data));
    for (const std::string& line : c.lines) {
      if (!report::FieldText::Takes(line)) break;
      std::vector<report::MarkerFill> got;
      std::vector<report::MarkerFill> want;
      text.Fill(line, &got);
      flat = report::FillField(flat, line, &want);
      ExpectSameFills(got, want);
      EXPECT_EQ(text.Text(), flat) << "after " << line;
      EXPECT_EQ(text.Length(), flat.size());
    }
  }
}

TEST(FieldText, TablesAndPicturesBetweenFieldLinesSeeTheFilledText) {
  const std::string templ =
      "{\\rtf1 #A# {\\trowd #TABLEItems##B1#\\cell\\row}{\\trowd #ItemsTABLE#\\cell\\row}\\par "
      "{\\rtlch #PICTUREnone#}\\par #C#}";
  const std::vector<std::string> lines = {
      "A:#C#", "TABLE:Items:2", "B:1,2", "B:3", "C:x", "A:y", "PICTURE:none:no-such-file.png", "C:z", "B1:q"};
  EXPECT_EQ(report::ApplyData(templ, Join(lines)), LineByLine(templ, Join(lines)));
}

// A value that doubles its own markers grows the index faster than the text: past its bound
// the walk goes on flat, with the same bytes.
TEST(FieldText, AnIndexOutgrowingItsBoundHandsOverToTheFlatText) {
  const std::vector<std::string> lines(24, "A:#A##A#");
  std::vector<std::string> with_last = lines;
  with_last.push_back("A:1");
  const std::string templ = "{\\rtf1 #A#}";
  const std::string filled = report::ApplyData(templ, Join(with_last));
  EXPECT_EQ(filled, LineByLine(templ, Join(with_last)));
  EXPECT_EQ(filled, "{\\rtf1 " + std::string(size_t{1} << 24, '1') + "}");
}

// A result past 2^31-1 bytes is known from the counts: that replacement and the rest of its
// line are given up, and the text stays as the replacements before it left it.
TEST(FieldText, TooLongResultEndsTheLineUnchanged) {
  std::string many;
  for (int i = 0; i < 1000000; ++i) many += "#K2#";
  const std::string value(2200, 'x');
  const std::string templ = "#K1#" + many;
  const std::vector<std::string> lines = {"K:a," + value, "K2:" + value, "K2:b"};
  report::FieldText text(templ, report::LongestMarkerName(Join(lines)));
  std::vector<report::MarkerFill> fills;
  text.Fill(lines[0], &fills);
  ExpectSameFills(fills, {{"#K1#", 1, true}, {"#K2#", 0, false}});
  fills.clear();
  text.Fill(lines[1], &fills);
  ExpectSameFills(fills, {{"#K2#", 0, false}});
  EXPECT_EQ(text.Length(), 1 + many.size());
  text.Fill(lines[2]);
  EXPECT_EQ(text.Text(), "a" + std::string(1000000, 'b'));
}

TEST(FieldText, LongestMarkerNameCoversEveryLineAsAFieldLine) {
  const std::vector<std::string> lines = {"A:x", "BB:1,2,3", "C:", "TABLE:Items:2", "K:" + std::string(20, ',')};
  EXPECT_EQ(report::LongestMarkerName(Join(lines)), 5u);  // "TABLE"; "K21" is 3
  EXPECT_EQ(report::LongestMarkerName("KEY:a,b,c,d,e,f,g,h,i,j"), 5u);
}

}  // namespace
