// Tests of closing the groups an RTF report leaves open.
#include "report/rtf_balance.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "report/rules/rtf_lexer.h"

namespace report {
namespace {

TEST(RtfBalanceTest, CountsUnescapedBraces) {
  const struct {
    std::string text;
    int64_t open;
  } cases[] = {
      {"{\\rtf1 }", 0},
      {"{\\rtf1 {\\b x}", 1},
      {"{{{", 3},
      {"}}", -2},
      {"{\\rtf1 \\{ \\} \\\\}", 0},
      {"{\\rtf1 \\\\{", 2},  // an escaped backslash does not escape the brace after it
      {"{\\bin3 {{{}", 0},   // three data bytes, then the group's end
      {"{\\bin3{{{}", 0},    // no space: the data starts at once
      {"{\\bin2 {", 1},      // data runs to the end
      {"{\\bin99 {", 1},     // data longer than the text
      {"{\\binx {", 2},      // not \bin: another control word
      {"{\\bin {", 2},       // no count: no data
      {std::string("{\\bin2 \0{", 9), 1},
  };
  for (const auto& c : cases) EXPECT_EQ(GroupBalance(c.text), c.open) << c.text;
}

// The count skips plain bytes several at a time: each special byte is found wherever
// it falls among them, at the very start and end included.
TEST(RtfBalanceTest, FindsBracesAtEveryPlaceInPlainText) {
  const struct {
    std::string piece;
    int64_t open;
  } pieces[] = {{"{", 1}, {"}", -1}, {"\\{", 0}, {"\\\\{", 1}, {"\\bin1 {", 0}, {"\\bin1 {{", 1}};
  for (const auto& p : pieces) {
    for (size_t size = 0; size <= 20; ++size) {
      for (size_t at = 0; at <= size; ++at) {
        std::string text(size, 'A');
        text.insert(at, p.piece);
        EXPECT_EQ(GroupBalance(text), p.open) << text;
        const std::string twice = text + '{';
        EXPECT_EQ(GroupBalance(twice + text), 2 * p.open + 1) << text;
      }
    }
  }
}

// The groups the lexer's tokens open and close.
int64_t LexerCount(const std::string& text) {
  int64_t open = 0;
  RtfLexer lexer(text);
  for (RtfToken token = lexer.Next(); token.kind != RtfKind::kEnd; token = lexer.Next()) {
    if (token.kind == RtfKind::kGroupStart) ++open;
    if (token.kind == RtfKind::kGroupEnd) --open;
  }
  return open;
}

// The count reads the text as the lexer does, without making its tokens.
TEST(RtfBalanceTest, CountsTheGroupsTheLexerReads) {
  const std::string pieces[] = {"{",     "}",      "\\{",  "\\\\{", "\\bin1 {", "\\bin2{{", "\\binary{",
                                "\\bin", "\\'7B{", "\\'{", "\\~}",  "\\b0 }",   "\\",       "\\bin-1 {"};
  for (const std::string& a : pieces) {
    for (const std::string& b : pieces) {
      std::string text = "{\\rtf1 ";
      text.append(a).append("x").append(b).append("}").append(a).append(b);
      EXPECT_EQ(GroupBalance(text), LexerCount(text)) << text;
    }
  }
  // And texts made of the bytes that matter, at every length across the blocks the count
  // reads at a time.
  std::mt19937 random(12);
  const std::string bytes = "{}\\bin12 x'";
  for (int n = 0; n < 20000; ++n) {
    std::string text(random() % 80, ' ');
    for (char& c : text) c = bytes[random() % bytes.size()];
    ASSERT_EQ(GroupBalance(text), LexerCount(text)) << text;
  }
}

TEST(RtfBalanceTest, ClosesOnlyUnbalancedRtf) {
  EXPECT_EQ(ClosingBraces("{\\rtf1 {\\rtlch a\\row {\\rtlch b\\row \\par}"), "}}");
  EXPECT_EQ(ClosingBraces("{\\rtf1 {x}}"), "");
  EXPECT_EQ(ClosingBraces("{\\rtf1 }}"), "");
  EXPECT_EQ(ClosingBraces("Dear {x"), "");
  EXPECT_EQ(ClosingBraces(" {\\rtf1 {"), "");
  EXPECT_EQ(ClosingBraces("{\\rtf"), "}");
  EXPECT_EQ(ClosingBraces(""), "");
  EXPECT_TRUE(IsRtfText("{\\rtf1 x"));
  EXPECT_FALSE(IsRtfText("{\\rt"));
}

}  // namespace
}  // namespace report
