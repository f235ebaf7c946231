// PackedTexts: each text given back by its number, empty ones and NUL bytes too, through every growth.
#include "toolkit/packed_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(PackedTexts, GivesEachTextBackByItsNumber) {
  toolkit::PackedTexts texts;
  std::vector<std::string> added = {"TABLEt1", "", std::string("a\0b", 3), ""};
  for (int i = 0; i < 5000; ++i) added.push_back("#t" + std::to_string(i) + "TABLE#");
  for (size_t i = 0; i < added.size(); ++i) ASSERT_EQ(texts.Add(added[i]), i);
  texts.ShrinkToFit();
  ASSERT_EQ(texts.size(), added.size());
  for (size_t i = 0; i < added.size(); ++i) ASSERT_EQ(texts[i], added[i]) << i;
}

}  // namespace
