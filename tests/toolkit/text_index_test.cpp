// TextIndex: each text found again by its bytes through every growth of its table, others not.
#include "toolkit/text_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Add is given no text, only text_of, so each text must already stand in texts at the number Add
// returns.
TEST(TextIndex, FindsEachTextItNumberedAndNoOther) {
  // Without the length 3 this string would end at its NUL and repeat "a", failing the check before
  // Add.
  std::vector<std::string> texts = {"", "a", std::string("a\0b", 3)};
  for (int i = 0; i < 5000; ++i) texts.push_back("#PICTUREp" + std::to_string(i) + "#");
  const auto text_of = [&texts](uint32_t i) { return std::string_view(texts[i]); };
  toolkit::TextIndex index;
  EXPECT_EQ(index.Find("a", text_of), std::nullopt);
  for (uint32_t i = 0; i < texts.size(); ++i) {
    ASSERT_EQ(index.Find(texts[i], text_of), std::nullopt) << i;
    ASSERT_EQ(index.Add(text_of), i);
  }
  EXPECT_EQ(index.size(), texts.size());
  for (uint32_t i = 0; i < texts.size(); ++i) ASSERT_EQ(index.Find(texts[i], text_of), i) << texts[i];
  using std::string_view_literals::operator""sv;
  // Near misses: one past the last number, 4999; a stored text lacking its final "#"; "a" with a
  // NUL, kept by the sv suffix.
  for (const std::string_view absent : {"b"sv, "#PICTUREp5000#"sv, "#PICTUREp0"sv, "a\0"sv}) {
    EXPECT_EQ(index.Find(absent, text_of), std::nullopt) << absent;
  }
}

}  // namespace
