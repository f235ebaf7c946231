// Tests of vorrel's own command-line splitting.
#include "report/platform/command_argument.h"

#include <gtest/gtest.h>

#include <string>

namespace report::platform {
namespace {

struct SplitCase {
  std::u16string line;
  int32_t n;
  std::u16string expected;
};

TEST(CommandArgumentTest, SplitsByVorrelsOwnRule) {
  const SplitCase cases[] = {
      {u"vorrel.exe a b c", 0, u"a b c"},
      {u"vorrel.exe a b c", 1, u"a"},
      {u"vorrel.exe a b c", 3, u"c"},
      {u"vorrel.exe a b c", 4, u""},
      {u"vorrel.exe", 0, u""},
      {u"vorrel.exe     ", 0, u""},
      {u"vorrel.exe     ", 1, u""},
      // a quoted program name ends at its quote; only spaces after it are dropped
      {u"\"C:\\my tools\\vorrel.exe\"  a b", 0, u"a b"},
      {u"\"C:\\my tools\\vorrel.exe\"a b", 1, u"a"},
      {u"\"vorrel.exe", 0, u""},
      // a tab ends a plain program name but stays, beginning the argument text
      {u"vorrel.exe\ta b", 0, u"\ta b"},
      {u"vorrel.exe\ta b", 1, u"\ta"},
      {u"vorrel.exe a\tb c", 1, u"a\tb"},
      // quotes
      {u"vorrel.exe \"my data.txt\" t r", 1, u"my data.txt"},
      {u"vorrel.exe \"my data.txt\" t r", 2, u"t"},
      {u"vorrel.exe \"a\"b c", 1, u"a"},
      {u"vorrel.exe \"a\"b c", 2, u"b"},
      {u"vorrel.exe \"\" a b c", 1, u"a"},
      {u"vorrel.exe \"\" a b c", 3, u"c"},
      {u"vorrel.exe \"\"a b", 1, u"a"},
      {u"vorrel.exe a \"b c", 2, u"b c"},
      {u"vorrel.exe a \"b c", 3, u""},
      {u"vorrel.exe a\"b\" c", 1, u"a\"b\""},
      {u"vorrel.exe \"\"", 1, u""},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(CommandArgument(c.line, c.n), c.expected) << std::string(c.line.begin(), c.line.end()) << " n=" << c.n;
  }
}

}  // namespace
}  // namespace report::platform
