// FillField: plain and numbered markers, item splitting, lines that change nothing, exhausted memory.
#include "report/fill_field.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
