// FieldText and the walk's field lines: the same bytes and fills as filling the flat text line by line.
#include "report/field_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "report/driver.h"
#include "report/fill_field.h"
#include "report/platform/fault_hooks.h"
#include "tests/support/line_by_line.h"
#include "tests/support/unique_folder.h"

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

TEST(FieldText, LongestMarkerNameCoversEveryLineAsAFieldLineAndItsTableOrPicture) {
  const std::vector<std::string> lines = {"A:x", "BB:1,2,3", "C:", "K:" + std::string(20, ',')};
  EXPECT_EQ(report::LongestMarkerName(Join(lines)), 3u);  // "K21"
  EXPECT_EQ(report::LongestMarkerName("KEY:a,b,c,d,e,f,g,h,i,j"), 5u);
  EXPECT_EQ(report::LongestMarkerName("TABLE: Items :2"), 10u);  // "TABLEItems", "ItemsTABLE"
  EXPECT_EQ(report::LongestMarkerName("PICTURE:logo:C:\\p.png"), 11u);
}

// The walk through the index gives the text of each line on the flat text in turn, and an
// observer sees each table and picture line meet what it meets there.
struct LineCase {
  std::string templ;
  std::vector<std::string> lines;
};
void ExpectAsLineByLine(const LineCase& c) {
  SCOPED_TRACE(c.templ.substr(0, 200));
  const std::string data = Join(c.lines);
  std::vector<report::LineOutcome> want;
  const std::string flat = LineByLine(c.templ, data, &want);
  EXPECT_EQ(report::ApplyData(c.templ, data), flat);
  testing_support::SeenLines observer;
  EXPECT_EQ(report::ApplyData(c.templ, data, &observer), flat);
  EXPECT_TRUE(testing_support::SameSeen(observer.seen, want));
}

// The start marker's group, one table row and the end marker's group, as a word processor writes them.
std::string Table(const std::string& name, const std::string& cells) {
  return "{\\rtlch\\f0 \\fs20 #TABLE" + name + "#}\\par \\trowd \\lastrow \\ltrrow\\cellx2000" + cells +
         "\\row {\\rtlch\\f0 \\fs20 #" + name + "TABLE#}";
}

// Table lines through the index: the same bytes as each line on the flat text, and the same
// layouts, passes and places for an observer, with the field lines around them.
TEST(FieldText, TablesAsTheFlatTextIsExpandedLineByLine) {
  const std::string cells = "{\\rtlch\\f0 #ITEM1#\\cell}{\\rtlch\\f0 #ITEM2#\\cell}";
  const std::string items = Table("Items", cells);
  std::string far_back = "{\\rtlch\\f0 ";
  for (int i = 0; i < 300; ++i) far_back += "#F# {\\rtlch#F}";  // groups too near, and markers
  std::vector<std::string> many_rows = {"TABLE:Items:400"};
  for (int i = 0; i < 400; ++i) many_rows.push_back("ITEM:a long value for a row," + std::to_string(i));
  const LineCase cases[] = {
      // Rows with values that bring markers in, filled by a field line after the table.
      {"{\\rtf1 #X# " + items + " #X#}", {"X:before", "TABLE:Items:2", "ITEM:Bolt,10", "ITEM:Nut,#X#", "X:after"}},
      // Two stretches of one name: a pass each; the rows bring the markers back, which later lines find.
      {"{\\rtf1 " + items + "\\par " + items + "}", {"TABLE:Items:1", "ITEM:a,b", "ITEM:c"}},
      {"{\\rtf1 " + items + "}",
       {"TABLE:Items:2", "ITEM:#TABLEItems#,#ItemsTABLE#", "ITEM:y", "TABLE:Items:1", "ITEM:z", "ITEM1:q"}},
      {"{\\rtf1 " + items + "}", {"TABLE:Items:1", "ITEM:" + Table("Items", cells) + ",x", "TABLE:Items:1", "ITEM:z"}},
      // A field line's value makes the markers; a table's markers in a field value after it.
      {"{\\rtf1 {\\rtlch\\f0 \\fs20 #S#}\\par \\trowd \\ltrrow" + cells + "\\row {\\rtlch\\f0 \\fs20 #E#}}",
       {"S:#TABLEItems#", "E:#ItemsTABLE#", "TABLE:Items:2", "ITEM:1", "ITEM:2", "S:#TABLEItems#"}},
      // The steps where the search stops: no start, no end, no group, the end before the start,
      // no row, no closing brace; the text's last byte left out of the search for the "}".
      {"{\\rtf1 " + items + "}", {"TABLE:Other:1", "ITEM:x"}},
      {"{\\rtf1 {\\rtlch\\f0 \\fs20 #TABLEItems#}\\par \\ltrrow " + cells + "\\row }", {"TABLE:Items:1", "ITEM:x"}},
      {"{\\rtf1 {\\rtlch#TABLEItems#}\\ltrrow" + cells + "{\\rtlch\\f0 #ItemsTABLE#}}", {"TABLE:Items:1", "ITEM:x"}},
      {"{\\rtf1 {\\rtlch\\f0 #ItemsTABLE#}" + items + "}", {"TABLE:Items:1", "ITEM:x"}},
      {"{\\rtf1 {\\rtlch\\f0 \\fs20 #TABLEItems#}" + cells + "{\\rtlch\\f0 #ItemsTABLE#}}",
       {"TABLE:Items:1", "ITEM:x"}},
      {"{\\rtf1 " + items.substr(0, items.size() - 1), {"TABLE:Items:1", "ITEM:x"}},
      {"{\\rtf1 " + items, {"TABLE:Items:1", "ITEM:x"}},
      // "{\rtlch" far back, past nearer ones without room, with markers between.
      {"{\\rtf1 " + far_back + "#TABLEItems#}\\par \\ltrrow" + cells + "{\\rtlch\\f0 #ItemsTABLE#}}",
       {"F:1", "TABLE:Items:1", "ITEM:x", "F:2"}},
      // Rows ending in "#" next to "#"s after the table; markers in runs of "#".
      {"{\\rtlch\\f0 #TABLEt#}\\ltrrow #ITEM1#{\\rtlch\\f0 #tTABLE#}#Z#{\\rtlch\\f0 ##TABLEt##}\\ltrrow "
       "#ITEM1#{\\rtlch\\f0 #tTABLE#}##",
       {"TABLE:t:2", "ITEM:a#", "ITEM:#Z", "Z:1", "TABLE:t:1", "ITEM:#"}},
      // A removed table (a negative count, the last line), a name with "#", an empty row count.
      {"{\\rtf1 #X#" + items + "#X#}", {"TABLE:Items:-1", "ITEM:x", "X:1"}},
      {"{\\rtf1 #X#" + items + "}", {"X:1", "TABLE:Items:3"}},
      {"{\\rtf1 " + Table("a#b", cells) + "#b#}", {"b:1", "TABLE:a#b:1", "ITEM:x", "b:2"}},
      {"{\\rtf1 " + items + "}", {"TABLE:Items:0", "ITEM:x", "TABLE:Items:x", "TABLE::1", "ITEM:y"}},
      // Rows longer than the text are expanded on the flat text; a picture line between tables.
      {"{\\rtf1 #X#" + items + "}", many_rows},
      {"{\\rtf1 " + items + "{\\rtlch #PICTUREnone#}\\par " + items + "}",
       {"TABLE:Items:1", "ITEM:a", "PICTURE:none:no-such-file.png", "TABLE:Items:1", "ITEM:b"}},
      {"", {"TABLE:Items:1", "ITEM:x"}},
  };
  for (const LineCase& c : cases) ExpectAsLineByLine(c);
}

// What a line gives up, the next one reuses: lines that each replace a thousand markers with
// new ones leave the index no larger than the template made it, and tables whose regions give
// way to their rows leave it within half again that size (the template's stretches take pieces
// of their own only once a line changes them; each region gives up seven stretches).
TEST(FieldText, LinesReuseTheRoomTheyGiveUp) {
  std::string markers;
  for (int i = 0; i < 1000; ++i) markers += "#A# ";
  report::FieldText fields(markers, 1);
  fields.Fill("A:#A#");
  const size_t built = fields.Footprint();  // with room for one line's matches
  for (int i = 0; i < 20; ++i) fields.Fill("A:#A#");
  EXPECT_EQ(fields.Text(), markers);
  EXPECT_LE(fields.Footprint(), built);

  const std::string cells = "{\\rtlch\\f0 #ITEM#\\cell}";
  std::string tables;
  std::vector<std::string> lines;
  for (int i = 0; i < 500; ++i) {
    tables += Table("t" + std::to_string(i), cells) + "\\par ";
    lines.push_back("ITEM:" + std::to_string(i));
  }
  report::FieldText text(tables, report::LongestMarkerName("TABLE:t499:1"));
  const size_t template_built = text.Footprint();
  for (int i = 0; i < 500; ++i) {
    const std::string_view row = lines[i];
    ASSERT_TRUE(text.Table("t" + std::to_string(i), {&row, 1}));
  }
  EXPECT_EQ(text.Text().find('#'), std::string::npos) << text.Text().substr(0, 200);
  EXPECT_LE(text.Footprint(), template_built * 3 / 2);
}

// Picture lines through the index: the same bytes as each line on the flat text, and the same
// places and fills for an observer, among field and table lines.
TEST(FieldText, PicturesAsTheFlatTextIsEmbeddedLineByLine) {
  const testing_support::ScratchFolder folder("vorrel-field-pictures-");
  const std::string png = folder.Put("p.png", std::string("\x89PNG\r\n\x1a\n", 8) + "tiny");
  const std::string empty = folder.Put("empty.png", "");
  const std::string other = folder.Put("other.png", std::string("\x89PNG\r\n\x1a\n", 8) + "other");
  const std::string group = "{\\rtlch\\f0 #PICTUREp#}";
  const std::string table = Table("T", "{\\rtlch\\f0 #ITEM1#\\cell}");
  std::string many_q;
  for (int i = 0; i < 12; ++i) many_q += "{\\f0 #PICTUREq#}";
  const LineCase cases[] = {
      // Several places; the picture's digits are one piece for all of them; a field after it.
      {"{\\rtf1 " + group + " #X# " + group + "}", {"PICTURE:p:" + png, "X:1"}},
      // Overlapping markers, a marker with no "\" of its own after a place (its cut reaches on),
      // a marker with no "\" before it at all, a marker nothing closes.
      {"#PICTUREp#PICTUREp# {\\b #PICTUREp#PICTUREp#} #PICTUREp#} x", {"PICTURE:p:" + png}},
      {"{\\f0 #PICTUREp#}#PICTUREp#} #PICTUREp#", {"PICTURE:p:" + png}},
      // Markers brought in by values, and by a table's rows; a picture in a table's row.
      {"{\\rtf1 {\\f0 #V#}" + table + "}",
       {"V:#PICTUREp#", "TABLE:T:2", "ITEM:#PICTUREp#", "ITEM:{\\b #PICTUREp#}", "PICTURE:p:" + png}},
      {"{\\rtf1 " + Table("T", group) + "}", {"TABLE:T:2", "ITEM:a", "ITEM:b", "PICTURE:p:" + png}},
      // A file that cannot be read, an empty one, a name holding "#", a name no marker has.
      {"{\\rtf1 " + group + "}", {"PICTURE:p:" + folder.Name("none.png"), "PICTURE:p:" + empty, "PICTURE:q:" + png}},
      {"{\\rtf1 {\\f0 #PICTUREa#b#}#b#}", {"b:1", "PICTURE:a#b:" + png, "b:2"}},
      // A picture at least as long as the text goes in on the flat text.
      {group, {"X:1", "PICTURE:p:" + png}},
      // A file named again after it went in, after a line of no marker, after another file;
      // named again where it is as long as the text, which goes in on the flat text.
      {"{\\rtf1 {\\f0 #PICTUREa#} {\\f0 #PICTUREb#} {\\f0 #PICTUREc#} {\\f0 #PICTUREd#}}",
       {"PICTURE:a:" + png, "PICTURE:x:" + png, "PICTURE:b:" + png, "PICTURE:c:" + other, "PICTURE:d:" + png}},
      {"{\\rtf1 " + group + many_q + "}", {"PICTURE:p:" + png, "PICTURE:q:" + png}},
  };
  for (const LineCase& c : cases) ExpectAsLineByLine(c);
}

int opens = 0;
int CountOpens(report::platform::FileCall call) {
  if (call == report::platform::FileCall::kOpen) ++opens;
  return 0;
}
size_t NoReadLimit() { return 0; }

// A picture file is opened where it can go in, once for all the lines that name it one after
// another: 20,000 lines of one logo cost one reading, which takes a Windows program under Wine
// as long as the rest of the line.
TEST(FieldText, PictureFileIsReadOnceForTheLinesThatNameIt) {
  const testing_support::ScratchFolder folder("vorrel-field-picture-once-");
  const std::string png = folder.Put("p.png", std::string("\x89PNG\r\n\x1a\n", 8) + "tiny");
  std::string templ = "{\\rtf1 ";
  std::string data;
  for (int i = 0; i < 50; ++i) {
    const std::string name = "p" + std::to_string(i);
    templ.append("{\\f0 #PICTURE").append(name).append("#}\\par ");
    data.append("PICTURE:").append(name).append(":").append(png);
    data.append("\r\nPICTURE:none:").append(png).append("\r\n");
  }
  templ += "}";
  const report::platform::FileFaultHooks counting{CountOpens, NoReadLimit};
  opens = 0;
  report::platform::SetFileFaultHooks(&counting);
  const std::string report = report::ApplyData(templ, data);
  report::platform::SetFileFaultHooks(nullptr);
  EXPECT_EQ(opens, 1);
  EXPECT_EQ(report, LineByLine(templ, data));
}

}  // namespace
