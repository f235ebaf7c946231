// The repair's pieces: text edits, table rows, joined markers, and templates in the three writers'
// dialects that, once repaired, vorrel expands and embeds into with every group and paragraph intact.
#include "report/check/repair/fix_template.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "report/check/output/write_output.h"
#include "report/check/reading/table_rows.h"
#include "report/check/repair/fix_steps.h"
#include "report/check/repair/text_edits.h"
#include "report/driver.h"
#include "report/embed_picture.h"
#include "report/rules/rtf_lexer.h"
#include "tests/support/unique_folder.h"

namespace report::check {
namespace {

// The search goes on one byte after each hit, so overlapping copies count too: "aa" is found twice
// in "aaa". Matching is by bytes and case, which keeps "Sum" apart from "SUM" in the tests below.
size_t Count(const std::string& text, const std::string& piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

// Paragraph ends: "\par" as a word of its own, not the start of "\pard".
size_t Paragraphs(const std::string& text) { return Count(text, "\\par") - Count(text, "\\pard"); }

// Each text once in the report, in the order given.
void ExpectOnceInOrder(const std::string& report, std::initializer_list<const char*> texts) {
  size_t at = 0;
  for (const char* text : texts) {
    EXPECT_EQ(Count(report, text), 1u) << text;
    EXPECT_GT(report.find(text), at) << text;
    at = report.find(text);
  }
}

// The template repaired, with nothing left that needs attention and nothing for a second
// repair to change, then filled with data.
std::string FixedAndFilled(const std::string& templ, const std::string& data) {
  const FixResult fixed = FixTemplate("t.rtf", templ, "f.rtf");
  EXPECT_FALSE(NeedsAttention(fixed));
  EXPECT_EQ(FixTemplate("f.rtf", fixed.fixed, "g.rtf").fixed, fixed.fixed);
  return ApplyData(fixed.fixed, data);
}

TEST(TextEdits, ApplyAndLeadBack) {
  const std::vector<TextEdit> edits = {{4, 4, "-"}, {1, 3, "X"}};
  EXPECT_EQ(ApplyEdits("abcdef", edits), "aXd-ef");
  const size_t before[] = {0, 1, 3, 4, 4, 5};  // for each offset of "aXd-ef"
  for (size_t offset = 0; offset < 6; ++offset) EXPECT_EQ(OffsetsBefore(edits).Of(offset), before[offset]) << offset;
  EXPECT_EQ(ApplyEdits("abc", {}), "abc");
  EXPECT_TRUE(Overlaps(edits, {2, 2, "y"}));  // inside a replacement
  EXPECT_TRUE(Overlaps(edits, {4, 4, "z"}));  // at another insertion
  EXPECT_FALSE(Overlaps(edits, {3, 4, ""}));  // between them
  // The same asked of the merged stretches, with stretches that touch and one far off taken too.
  TouchedBytes touched;
  for (const TextEdit& edit : edits) touched.Take(edit);
  touched.Take({5, 7, ""});
  touched.Take({20, 20, "w"});
  for (const auto& [edit, overlaps] : std::vector<std::pair<TextEdit, bool>>{{{2, 2, "y"}, true},
                                                                             {{4, 4, "z"}, true},
                                                                             {{3, 4, ""}, false},
                                                                             {{0, 1, ""}, false},
                                                                             {{6, 6, ""}, true},
                                                                             {{7, 20, ""}, false},
                                                                             {{7, 21, ""}, true},
                                                                             {{21, 21, "v"}, false}}) {
    EXPECT_EQ(touched.Overlaps(edit), overlaps) << edit.begin << " " << edit.end;
    EXPECT_EQ(Overlaps({{1, 3, "X"}, {4, 4, "-"}, {5, 7, ""}, {20, 20, "w"}}, edit), overlaps) << edit.begin;
  }
  // The way back, asked of edits taken in any order, with an empty insertion among them.
  const OffsetsBefore back({{6, 8, "QRS"}, {2, 2, ""}, {0, 1, "P"}, {2, 3, ""}});
  const size_t back_before[] = {0, 1, 3, 4, 5, 6, 6, 6, 8, 9};  // for each offset of "Pbdef" + "QRS" + "ij"
  for (size_t offset = 0; offset < 10; ++offset) EXPECT_EQ(back.Of(offset), back_before[offset]) << offset;
}

TEST(TableRows, RunFromTheRowDefinitionToTheRowEnd) {
  struct Case {
    std::string rtf;
    std::vector<std::string> rows;
  };
  // A row takes the space that ends its "\row", and the "}" of a group opened inside the row, but
  // not the braces around the whole row. The "\pard" between two rows belongs to neither, and
  // "\rowd" must not pass for "\row".
  const std::vector<Case> cases = {
      // Rows one after another, a row whose end stands in a group of its own, rows in groups.
      {"\\trowd\\cellx9 a\\cell\\row\\pard\\trowd\\cellx9 b\\cell\\row x",
       {"\\trowd\\cellx9 a\\cell\\row", "\\trowd\\cellx9 b\\cell\\row "}},
      {"\\trowd\\cellx9 a\\cell{\\f0 \\trowd\\cellx9\\row }\\par",
       {"\\trowd\\cellx9 a\\cell{\\f0 \\trowd\\cellx9\\row }"}},
      {"{\\trowd\\cellx9 {a\\cell}\\row}{\\trowd\\cellx9 b\\cell\\row}",
       {"\\trowd\\cellx9 {a\\cell}\\row", "\\trowd\\cellx9 b\\cell\\row"}},
      {"\\trowd\\rowd no row end", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> rows;
    for (const TableRow& row : FindTableRows(c.rtf, 0, c.rtf.size()))
      rows.push_back(c.rtf.substr(row.begin, row.end - row.begin));
    EXPECT_EQ(rows, c.rows) << c.rtf;
  }
  // The "}" here closes a group opened before "\trowd", so the row holds a "}" without its "{" and
  // cannot be copied as it is.
  EXPECT_FALSE(FindTableRows("{\\trowd a}\\cell\\row", 0, 18).front().balanced);
}

TEST(TableRows, NestedRowsRunToTheirDefinitionAndTheGroupForOtherReaders) {
  const std::string row =
      "\\pard\\intbl\\itap2 a\\nestcell{\\*\\nesttableprops\\trowd\\cellx9\\nestrow}{\\nonesttables\\par}";
  const std::string rtf = "x" + row + row + "\\pard\\intbl y\\cell\\row";
  std::vector<std::string> rows;
  for (const TableRow& found : FindNestedRows(rtf, 0, rtf.find(" y")))
    rows.push_back(rtf.substr(found.begin, found.end - found.begin));
  EXPECT_EQ(rows, std::vector<std::string>({row, row}));
}

TEST(JoinSplitMarkers, MovesTheMarkupAfterTheMarker) {
  struct Case {
    std::string rtf;
    std::string joined;
  };
  const std::vector<Case> cases = {
      {"{\\loch #CI}{\\loch\\b TY#}\\par", "{\\loch #CITY#}{\\loch\\b }\\par"},
      {"{\\i #}{ZIP#}", "{\\i #ZIP#}{}"},
      {"#NA\r\nME#", "#NAME#\r\n"},
      {"#SIGN\\'c9# and #SIGN\\u201\\'c9#", "#SIGN\xc9# and #SIGN\xc9#"},
      {"#A#{\\b B#}", "#A#{\\b B#}"},  // one piece already
      // A letter with a fallback of plain text becomes the code page's byte for it.
      {"#PR\\u220?FNR#",
       "#PR\xdc"
       "FNR#"},
      {"{\\ansicpg1250 #\\u352?KODA\\u269?#}", "{\\ansicpg1250 #\x8aKODA\xe8#}"},
      {"{\\ansicpg1251 #\\u1080?\\u-1007?#}", "{\\ansicpg1251 #\\u1080?\\u-1007?#}"},  // U+FC11 has no byte
      {"{\\ansicpg1251 #\\u1080?\\u1103?#}", "{\\ansicpg1251 #\xe8\xff#}"},
      {"{\\ansicpg1258 #X\\u7845?Y#}", "{\\ansicpg1258 #X\\u7845?Y#}"},  // no byte for U+1EA5: it stays
  };
  for (const Case& c : cases) {
    const FixStep step = JoinSplitMarkers(c.rtf);
    EXPECT_EQ(ApplyEdits(c.rtf, step.edits), c.joined) << c.rtf;
  }
}

TEST(MendWriterQuirks, MovesListTextOutAndWritesHashes) {
  struct Case {
    std::string rtf;
    std::string mended;
  };
  const std::vector<Case> cases = {
      // The number stays in its group; the text goes on after it with the same formatting.
      {"{\\listtext\\pard\\li720{\\s32\\f0{\\*\\listtag0}1.\\tab #STEP1#}{\\s32\\par}\n}",
       "{\\listtext\\pard\\li720{\\s32\\f0{\\*\\listtag0}1.\\tab }}{\\pard\\li720 {\\s32\\f0 #STEP1#}{\\s32\\par}\n}"},
      {"{\\listtext 1.\\tab}{\\b #A#}", "{\\listtext 1.\\tab}{\\b #A#}"},  // a number alone: as it is
      {"{\\listtext\\pard #A#}", "{\\listtext\\pard #A#}"},                // no tab: left, and told
      {"{\\field{\\*\\fldinst HYPERLINK \"mailto:#EMAIL%23\"}{\\fldrslt #EMAIL#}}",
       "{\\field{\\*\\fldinst HYPERLINK \"mailto:#EMAIL#\"}{\\fldrslt #EMAIL#}}"},
      {"{\\*\\fldinst{HYPERLINK \"x/%23A%23?%23B#\"}}", "{\\*\\fldinst{HYPERLINK \"x/#A#?#B#\"}}"},
      {"{\\*\\fldinst HYPERLINK \"a%23b\"} #X%23", "{\\*\\fldinst HYPERLINK \"a%23b\"} #X%23"},  // no marker; text
  };
  for (const Case& c : cases) {
    const FixStep step = MendWriterQuirks(c.rtf);
    EXPECT_EQ(ApplyEdits(c.rtf, step.edits), c.mended) << c.rtf;
  }
  EXPECT_EQ(MendWriterQuirks("{\\listtext\\pard #A#}").left.size(), 1u);
}

// A one-row table between its marker paragraphs, and a total row under the row, in the way each
// writer saves it.
struct Dialect {
  const char* writer;
  std::string rtf;
};
// None of these has a "{\rtlch" or a " \ltrrow" with its leading space, so FindTableLayout stops
// at kNoOpeningGroup for each of them until the repair has rewritten the table.
const Dialect kDialects[] = {
    {"LibreOffice",
     "{\\rtf1 \\pard\\plain {\\loch\n#TABLEItems#}\n\\par \n\\trowd\\trql\\ltrrow\\cellx3000\\cellx6000\n"
     "\\pard\\plain\\intbl{\\loch\n#ITEM1#}\\cell\\pard\\plain\\intbl{\\loch\n#ITEM2#}\\cell\\row\n\\pard"
     "\\trowd\\trql\\ltrrow\\cellx3000\\cellx6000\n\\pard\\plain\\intbl{\\loch\nSum}\\cell\\pard\\plain\\intbl{\\loch\n"
     "#SUM#}\\cell\\row\n\\pard\\pard\\plain {\\loch\n#ItemsTABLE#}\n\\par \\pard\\plain {\\loch\nEnd.}\\par }"},
    {"AbiWord",
     "{\\rtf1 \\pard\\plain\\ltrpar{\\f0\\fs24{\\*\\listtag0}#TABLEItems#}{\\*\\abitableprops x}\\par{\n"
     "\\trowd \\itap1\\trgaph36\\cellx2916\\cellx4356\n\\pard\\plain\\intbl\\itap1{\\f0\\fs24{\\*\\listtag0}#ITEM1#}"
     "\\cell{\\*\\abiendcell}\n\\pard\\plain\\intbl\\itap1{\\f0\\fs24{\\*\\listtag0}#ITEM2#}\\cell{\\*\\abiendcell}"
     "\\row\n"
     "\\trowd \\itap1\\trgaph36\\cellx2916\\cellx4356\n\\pard\\plain\\intbl\\itap1{\\f0\\fs24{\\*\\listtag0}Sum}\\cell"
     "\n\\pard\\plain\\intbl\\itap1{\\f0\\fs24{\\*\\listtag0}#SUM#}\\cell\\row}{\\*\\abiendtable}"
     "\n\\pard\\plain\\ltrpar"
     "{\\f0\\fs24{\\*\\listtag0}#ItemsTABLE#}{\\f0\\fs24{\\*\\listtag0}\\par}\n\\pard\\plain{\\f0 End.}{\\f0 \\par}}"},
    {"pandoc",
     "{\\rtf1 {\\pard \\ql \\f0 #TABLEItems#\\par}\n{\n\\trowd "
     "\\trgaph120\n\\cellx4320\\cellx8640\n\\trkeep\\intbl\n{\n"
     "{{\\pard\\intbl \\ql \\f0 #ITEM1#\\par}\n\\cell}\n{{\\pard\\intbl \\ql \\f0 "
     "#ITEM2#\\par}\n\\cell}\n}\n\\intbl\\row}\n"
     "{\n\\trowd \\trgaph120\n\\cellx4320\\cellx8640\n\\trkeep\\intbl\n{\n{{\\pard\\intbl \\ql \\f0 "
     "Sum\\par}\n\\cell}\n"
     "{{\\pard\\intbl \\ql \\f0 #SUM#\\par}\n\\cell}\n}\n\\intbl\\row}\n{\\pard \\ql \\f0 #ItemsTABLE#\\par}\n"
     "{\\pard \\ql \\f0 End.\\par}\n}"},
};

TEST(FixTemplate, RewrittenTablesRepeatWholeRowsOnce) {
  for (const Dialect& dialect : kDialects) {
    SCOPED_TRACE(dialect.writer);
    const FixResult fixed = FixTemplate("t.rtf", dialect.rtf, "f.rtf");
    ASSERT_EQ(fixed.changes.size(), 1u);
    EXPECT_FALSE(NeedsAttention(fixed));
    EXPECT_EQ(FixTemplate("f.rtf", fixed.fixed, "g.rtf").fixed, fixed.fixed);

    const std::string report =
        ApplyData(fixed.fixed, "TABLE:Items:3\r\nITEM:alpha,1\r\nITEM:beta,2\r\nITEM:gamma,3\r\nSUM:six");
    // Three rows, each with its own definition, then the total row once, in order; the groups
    // match; the markers' paragraph ends are gone and the rows repeat only their cells' own.
    EXPECT_EQ(Count(report, "\\trowd"), 4u);
    EXPECT_EQ(Count(report, "#"), 0u);
    EXPECT_EQ(GroupBalance(report), 0);
    ExpectOnceInOrder(report, {"alpha", "beta", "gamma", "Sum", "six", "End."});
    const size_t cell_paragraphs = Count(dialect.rtf, "#ITEM1#\\par") + Count(dialect.rtf, "#ITEM2#\\par");
    EXPECT_EQ(Paragraphs(report), Paragraphs(dialect.rtf) - 2 + 2 * cell_paragraphs);
  }
}

TEST(FixTemplate, PicturesTakeOnlyTheirRun) {
  const testing_support::ScratchFolder folder("vorrel-fix-picture-");
  const std::string png = folder.Put("logo.png", "\x89PNG");
  const std::string templates[] = {
      "{\\rtf1 \\pard{\\f0\\fs24{\\*\\listtag0}#PICTURElogo#}{\\f0 \\par}\\pard{\\f0 End.}}",  // AbiWord
      "{\\rtf1 {\\pard \\ql \\f0 \\sa180 #PICTURElogo#\\par}\n{\\pard \\ql End.\\par}\n}",     // pandoc
      "{\\rtf1 \\pard{\\loch Logo: #PICTURElogo# (ours)}\\par}",                               // text beside it
  };
  for (const std::string& templ : templates) {
    SCOPED_TRACE(templ);
    const FixResult fixed = FixTemplate("t.rtf", templ, "f.rtf");
    EXPECT_FALSE(NeedsAttention(fixed));
    const std::string report = EmbedPicture(fixed.fixed, "logo", png);
    EXPECT_NE(report.find("\\pngblip\r\n89504E47\r\n}"), std::string::npos);
    EXPECT_EQ(GroupBalance(report), 0);
    EXPECT_EQ(Paragraphs(report), Paragraphs(templ));
    EXPECT_EQ(Count(report, "End.") + Count(report, "Logo: ") + Count(report, " (ours)"),
              Count(templ, "End.") + Count(templ, "Logo: ") + Count(templ, " (ours)"));
  }
}

TEST(FixTemplate, RowsWithNumberedMarkersNextToOneAnotherRepeatTogether) {
  const std::string templ =
      "{\\rtf1 {\\loch #TABLEItems#}\\par \\trowd\\cellx9 {\\loch Head}\\cell\\row \\trowd\\cellx9 {\\loch #ITEM1#}"
      "\\cell\\row \\trowd\\cellx9 {\\loch #ITEM2#}\\cell\\row \\trowd\\cellx9 {\\loch Total}\\cell\\row {\\loch "
      "#ItemsTABLE#}\\par}";
  const std::string report = FixedAndFilled(templ, "TABLE:Items:2\r\nITEM:one,first\r\nITEM:two,second");
  EXPECT_EQ(Count(report, "\\trowd"), 6u);
  EXPECT_EQ(GroupBalance(report), 0);
  ExpectOnceInOrder(report, {"Head", "one", "first", "two", "second", "Total"});
}

TEST(FixTemplate, ANestedTableRepeatsItsOwnRow) {
  const std::string inner =
      "\\pard\\plain\\intbl\\itap2{\\loch\n#N1#}\\nestcell\\pard\\plain\\intbl\\itap2{\\loch\n#N2#}\\nestcell"
      "{\\*\\nesttableprops\\trowd\\trql\\ltrrow\\cellx2410\\cellx4820\\nestrow}{\\nonesttables\\par}";
  // In the outer row's second cell, and in its first after text: the start marker there is
  // the nested table's, not one a writer moved into the outer row.
  const std::string cells[] = {"{\\loch\nLeft}\\cell\\pard\\plain\\intbl", "{\\loch\nLeft}\\par\\pard\\plain\\intbl"};
  for (const std::string& cell : cells) {
    SCOPED_TRACE(cell);
    std::string templ = "{\\rtf1 \\trowd\\trql\\ltrrow\\cellx3000\\cellx9000\\pard\\plain\\intbl";
    templ.append(cell).append("{\\loch\n#TABLEIn#}\n\\par ").append(inner);
    templ.append("\\pard\\plain\\intbl{\\loch\n#InTABLE#}\\cell\\row\\pard\\plain{\\loch\nEnd.}\\par }");
    const std::string report = FixedAndFilled(templ, "TABLE:In:2\r\nN:a1,a2\r\nN:b1,b2");
    // The inner row twice with its own definition, the outer row once around them.
    EXPECT_EQ(Count(report, "\\nestrow"), 2u);
    EXPECT_EQ(Count(report, "\\row"), 1u);
    EXPECT_EQ(Count(report, "#"), 0u);
    EXPECT_EQ(GroupBalance(report), 0);
    ExpectOnceInOrder(report, {"Left", "a1", "a2", "b1", "b2", "End."});
  }
}

TEST(FixTemplate, ATableAWriterSplitAtAMarkerIsOneAgain) {
  // As AbiWord saves a fixed table whose end marker's paragraph stood between the row and the
  // total row: two tables, an empty paragraph after the first, the marker's paragraph.
  const std::string templ =
      "{\\rtf1 \\pard{\\f0 #TABLEItems#}\\par{\n\\trowd \\itap1\\cellx9\n\\pard\\intbl\\itap1{\\f0 #ITEM1# "
      "#ITEM2#}\\cell"
      "{\\*\\abiendcell}\\row}{\\*\\abiendtable}\n\\pard\\plain\\itap0{\\f0 \\par}\n\\pard\\plain\\itap0{\\f0 "
      "#ItemsTABLE#}{\\*\\abitableprops x}\\par{\n\\trowd \\itap1\\cellx9\n\\pard\\intbl\\itap1{\\f0 Total}\\cell"
      "{\\*\\abiendcell}\\row}{\\*\\abiendtable}\\par\n\\pard{\\f0 End.}\\par}";
  const std::string report = FixedAndFilled(templ, "TABLE:Items:2\r\nITEM:one,1\r\nITEM:two,2");
  ExpectOnceInOrder(report, {"one", "two", "Total", "End."});
  EXPECT_EQ(GroupBalance(report), 0);
  // Nothing a reader takes for the table's end between the last row and the total row.
  const std::string between = report.substr(report.find("two"), report.find("Total") - report.find("two"));
  EXPECT_EQ(Count(between, "abiendtable"), 0u) << between;
  EXPECT_EQ(Paragraphs(between), 0u) << between;
}

TEST(FixTemplate, LeavesATableWhoseRowsAreNotClear) {
  const std::string cases[] = {
      // Rows with numbered markers that a paragraph keeps apart.
      "{\\rtf1 {\\loch #TABLEItems#}\\par \\trowd\\cellx9 {\\loch #A1#}\\cell\\row {\\loch apart}\\par "
      "\\trowd\\cellx9 {\\loch #B1#}\\cell\\row {\\loch #ItemsTABLE#}\\par}",
      // No table at all between the markers, as when a writer left it out.
      "{\\rtf1 {\\loch #TABLEItems#}\\par {\\loch #A1#}\\par {\\loch #ItemsTABLE#}\\par}",
      // No row with numbered markers.
      "{\\rtf1 {\\loch #TABLEItems#}\\par \\trowd\\cellx9 {\\loch #A#}\\cell\\row {\\loch #ItemsTABLE#}\\par}",
  };
  for (const std::string& templ : cases) {
    const FixResult fixed = FixTemplate("t.rtf", templ, "f.rtf");
    EXPECT_EQ(fixed.fixed, templ);
    ASSERT_EQ(fixed.left.size(), 1u);
    EXPECT_EQ(fixed.left[0].at.offset, 14);  // the start marker
    EXPECT_TRUE(NeedsAttention(fixed));
  }
}

// The text report of --fix shows no marker's place: a template that needs nothing is checked
// without counting its lines, and every report reads as with them counted: the problems left,
// mended or not, and those no step is for, on the lines they stand on.
TEST(FixTemplate, TextReportIsTheSameWithoutCountingLines) {
  const auto text_of = [](const FixResult& result) {
    std::string out;
    OutputText(result, [&out](std::string_view piece) { out += piece; });
    return out;
  };
  for (const std::string templ : {
           "{\\rtf1\\ansi\r\n{\\rtlch\\f0 #A#}\\par\r\n{\\rtlch\\f0 #B#}\\par\r\n}",  // nothing to do
           "{\\rtf1\r\n\\par\r\n{\\loch #CI}{\\loch\\b TY#}\\par\r\n}",               // a split marker
           "{\\rtf1\r\n\\par\r\n\\par #TABLEt# and no row\r\n}",                      // a table left
           "NAME:x\r\n\r\nCITY:#y#\r\n",                                              // no step is for it
           "{\\rtf1\\ansi\\ansicpg1258\r\n\\par\r\n\\par #X\\u7845?Y#}",              // nor for this one, told at 3:6
       }) {
    const std::string counted = text_of(FixTemplate("t.rtf", templ, "f.rtf"));
    EXPECT_EQ(text_of(FixTemplate("t.rtf", templ, "f.rtf", Lines::kNotCounted)), counted) << templ;
    EXPECT_EQ(counted.find("0:0 (byte"), std::string::npos) << counted;
  }
}

}  // namespace
}  // namespace report::check
