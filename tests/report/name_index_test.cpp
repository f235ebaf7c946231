// NameIndex: names numbered in the order they come, found again through every growth of its table.
#include "report/name_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(NameIndex, NumbersNamesInOrderAndFindsThemAgain) {
  report::NameIndex names;
  EXPECT_EQ(names.Find("A"), report::NameIndex::kNone);
  // Names that are prefixes of one another, an empty one, NUL bytes, and enough to grow the table often.
  std::vector<std::string> added = {"TABLEt1", "TABLEt", "", std::string("a\0b", 3), "a"};
  for (int i = 0; i < 5000; ++i) added.push_back("t" + std::to_string(i) + "TABLE");
  for (size_t i = 0; i < added.size(); ++i) ASSERT_EQ(names.Add(added[i]), i) << added[i];
  EXPECT_EQ(names.Size(), added.size());
  for (size_t i = 0; i < added.size(); ++i) {
    ASSERT_EQ(names.Find(added[i]), i) << added[i];
    ASSERT_EQ(names.Add(added[i]), i) << "added again: " << added[i];
  }
  EXPECT_EQ(names.Size(), added.size());
  for (const std::string& absent : std::vector<std::string>{"TABLEt2", "t5000TABLE", std::string("a\0", 2), "b"}) {
    EXPECT_EQ(names.Find(absent), report::NameIndex::kNone) << absent;
  }
}

}  // namespace
