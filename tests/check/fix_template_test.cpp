// The repair's pieces: text edits, table rows, joined markers, and templates in the three writers'
// dialects that, once repaired, vorrel expands and embeds into with every group and paragraph intact.
#include "report/check/repair/fix_template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/check/reading/table_rows.h"
#include "report/check/repair/fix_steps.h"
#include "report/check/repair/text_edits.h"
#include "report/driver.h"
#include "report/embed_picture.h"
#include "report/rules/rtf_lexer.h"
#include "tests/support/unique_folder.h"

namespace report::check {
namespace {

size_t Count(const std::string& text, const std::string& piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

// Paragraph ends: "\par" as a word of its own, not the start of "\pard".
size_t Paragraphs(const std::string& text) { return Count(text, "\\par") - Count(text, "\\pard"); }

TEST(TextEdits, ApplyAndLeadBack) {
  const std::vector<TextEdit> edits = {{4, 4, "-"}, {1, 3, "X"}};
  EXPECT_EQ(ApplyEdits("abcdef", edits), "aXd-ef");
  const size_t before[] = {0, 1, 3, 4, 4, 5};  // for each offset of "aXd-ef"
  for (size_t offset = 0; offset < 6; ++offset) EXPECT_EQ(OffsetBefore(edits, offset), before[offset]) << offset;
  EXPECT_EQ(ApplyEdits("abc", {}), "abc");
  EXPECT_TRUE(Overlaps(edits, {2, 2, "y"}));  // inside a replacement
  EXPECT_TRUE(Overlaps(edits, {4, 4, "z"}));  // at another insertion
  EXPECT_FALSE(Overlaps(edits, {3, 4, ""}));  // between them
}

TEST(TableRows, RunFromTheRowDefinitionToTheRowEnd) {
  struct Case {
    std::string rtf;
    std::vector<std::string> rows;
  };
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
  EXPECT_FALSE(FindTableRows("{\\trowd a}\\cell\\row", 0, 18).front().balanced);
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
  };
  for (const Case& c : cases) {
    const FixStep step = JoinSplitMarkers(c.rtf);
    EXPECT_EQ(ApplyEdits(c.rtf, step.edits), c.joined) << c.rtf;
  }
}

// A one-row table between its marker paragraphs, and a total row under the row, in the way each
// writer saves it.
struct Dialect {
  const char* writer;
  std::string rtf;
};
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
    size_t at = 0;
    for (const char* text : {"alpha", "beta", "gamma", "Sum", "six", "End."}) {
      EXPECT_EQ(Count(report, text), 1u) << text;
      EXPECT_GT(report.find(text), at) << text;
      at = report.find(text);
    }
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

TEST(FixTemplate, LeavesATableWhoseRowIsNotClear) {
  const std::string templ =
      "{\\rtf1 {\\loch #TABLEItems#}\\par \\trowd\\cellx9 {\\loch #A1#}\\cell\\row \\trowd\\cellx9 {\\loch #B1#}"
      "\\cell\\row {\\loch #ItemsTABLE#}\\par}";
  const FixResult fixed = FixTemplate("t.rtf", templ, "f.rtf");
  EXPECT_EQ(fixed.fixed, templ);
  ASSERT_EQ(fixed.left.size(), 1u);
  EXPECT_EQ(fixed.left[0].at.offset, 14);  // the start marker
  EXPECT_TRUE(NeedsAttention(fixed));
}

}  // namespace
}  // namespace report::check
