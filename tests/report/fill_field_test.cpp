// FillField: plain and numbered markers, item splitting, lines that change nothing, exhausted memory.
#include "report/fill_field.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct Case {
  std::string line;
  std::string expected;
};

TEST(FillField, FillsMarkersByKeyAndItems) {
  const std::string templ = "A=#NAME# B=#NAME1# C=#NAME2#";
  const Case cases[] = {
      {"NAME:John", "A=John B=#NAME1# C=#NAME2#"},
      {"NAME: John ", "A= John  B=#NAME1# C=#NAME2#"},
      {"NAME:\"Smith, John\"", "A=\"Smith, John\" B=#NAME1# C=#NAME2#"},
      {"NAME:111, 222", "A=#NAME# B=111 C=222"},
      {"NAME:\"1,1\", 2", "A=#NAME# B=1,1 C=2"},
      {"NAME:a,", "A=#NAME# B=a C="},
      {"NAME:12:30", "A=12 B=#NAME1# C=#NAME2#"},
      {"NAME", templ},
      {"NAME:", templ},
      {"NAME::x", templ},
      {"name:John", templ},
      {"NAME :John", templ},
      {"NAME:#NAME2#,y", "A=#NAME# B=y C=y"},
      {"OTHER:x,y", templ},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(report::FillField(templ, c.line), c.expected);
  }
}

TEST(FillField, ElevenItemsFillTheirOwnNumbersOnly) {
  const std::string templ = "#K1#|#K10#|#K11#|#K2#|#K12#";
  EXPECT_EQ(report::FillField(templ, "K:a,b,c,d,e,f,g,h,i,j,k"), "a|j|k|b|#K12#");
}

TEST(FillField, EveryOccurrenceAndBytesAsTheyAre) {
  const std::string templ = std::string("#V#\0#V#", 7);
  EXPECT_EQ(report::FillField(templ, std::string("V:x\0y", 5)), std::string("x\0y\0x\0y", 7));
}

// A result past 2^31-1 bytes counts as exhausted memory: the text before that step comes back.
TEST(FillField, TooLongResultLeavesTextAsBeforeTheFailedStep) {
  std::string many;
  for (int i = 0; i < 1000000; ++i) many += "#K2#";
  const std::string value(2200, 'x');

  EXPECT_EQ(report::FillField(many, "K2:" + value), many);
  // Item 1 is filled; item 2 would make the text too long and is not.
  EXPECT_EQ(report::FillField("#K1#" + many, "K:a," + value), "a" + many);
}

// A table's rows filled by RowFiller are the rows FillField makes, whether a template's
// markers let it fill them in one pass or not: markers apart, side by side, inside other
// names, with leading zeros or a key with digits; lines with "#", one item, more items than
// markers, other keys.
TEST(RowFiller, FillsAsFillFieldDoes) {
  const std::string templates[] = {
      "{\\rtlch\\f0 #ROW1#\\cell}{\\rtlch\\f0 #ROW2#\\cell}{\\rtlch\\f0 #ROW3#\\cell} #ROW# #ROW12#",
      "#ROW1##ROW2#",
      "#ROW1#ROW2#",
      "x#ROW1#y#ROW1#z",
      "#ROW01# #ROW1# #ROW10#",
      "R#ROW1# #ROW2#1",
      "#ROW99999999999# #ROW2#",
      "#R1# #R11# #R1#",
      "# ROW1 #ROW2 #",
      "#ROW1#",
  };
  const std::vector<std::string> lines = {
      "ROW:a,b,c",     "ROW:a",      "ROW:#ROW2#,x", "ROW:1,2,3,4,5,6,7,8,9,10,11,12",
      "R:x,y",         "R1:p,q",     "ROW:,",        "OTHER:a,b",
      "ROW:\"a,b\",c", "ROW:ROW2,#", "ROW",          "ROW:2,ROW1"};
  for (const std::string& templ : templates) {
    report::RowFiller filler(templ);
    std::string row;
    for (const std::string& line : lines) {
      SCOPED_TRACE(testing::Message() << templ << " with " << line);
      filler.Fill(line, row);
      EXPECT_EQ(row, report::FillField(templ, line));
    }
  }
  // And random templates and lines made of the pieces that matter.
  std::mt19937 random(7);
  const std::vector<std::string> pieces = {"#ROW1#", "#ROW2#", "#ROW3#", "#ROW12#", "#ROW#", "#ROW01#",
                                           "#R1#",   "ROW",    "R",      "1",       "2",     "#",
                                           " ",      "x",      ",",      "\\cell",  "\"",    ":"};
  const auto text = [&](size_t most) {
    std::string out;
    for (size_t k = random() % most; k > 0; --k) out += pieces[random() % pieces.size()];
    return out;
  };
  for (int n = 0; n < 3000; ++n) {
    const std::string templ = text(12);
    report::RowFiller filler(templ);
    std::string row;
    for (int k = 0; k < 10; ++k) {
      const std::string line = (random() % 3 == 0 ? "R:" : "ROW:") + text(8);
      filler.Fill(line, row);
      ASSERT_EQ(row, report::FillField(templ, line)) << templ << " with " << line;
    }
  }
}

}  // namespace
