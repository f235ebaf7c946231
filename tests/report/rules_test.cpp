// The shared template rules: the RTF lexer's pieces, marker spellings read back, the marker group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/rules/markers.h"
#include "report/rules/rtf_lexer.h"
#include "report/rules/table_layout.h"

namespace report {
namespace {

// Each piece as kind letter and its bytes: T text, { and }, W word (with its number), S symbol.
std::vector<std::string> Pieces(std::string_view rtf) {
  std::vector<std::string> pieces;
  RtfLexer lexer(rtf);
  for (RtfToken token = lexer.Next(); token.kind != RtfKind::kEnd; token = lexer.Next()) {
    // The bytes are cut from the input by the token's begin and end, so an expected piece checks
    // both offsets as well as the kind. The end is exclusive.
    const std::string bytes(rtf.substr(token.begin, token.end - token.begin));
    switch (token.kind) {
      case RtfKind::kText:
        pieces.push_back("T" + bytes);
        break;
      case RtfKind::kGroupStart:
      case RtfKind::kGroupEnd:
        pieces.push_back(bytes);
        break;
      case RtfKind::kControlWord:
        // The number stands between the name and the raw bytes when the word has one: "\b1 "
        // becomes "Wb=1|\b1 ". The space that ends the word belongs to its bytes and not to the
        // text after it.
        pieces.push_back("W" + std::string(token.name) +
                         (token.has_parameter ? "=" + std::to_string(token.parameter) : "") + "|" + bytes);
        break;
      case RtfKind::kControlSymbol:
        pieces.push_back("S" + std::string(token.name) + "|" + bytes);
        break;
      // The loop stops at this kind before the switch sees it; the case just names it.
      case RtfKind::kEnd:
        break;
    }
  }
  return pieces;
}

TEST(RtfLexer, SplitsTextIntoPieces) {
  struct Case {
    std::string rtf;
    std::vector<std::string> pieces;
  };
  // A "\'" takes two hex digits or none: "\'e9" is one symbol, while in "\'4" the 4 is left over
  // as text. A negative \bin count takes no data, so the brace after "\bin-2 " opens a group. A
  // lone backslash at the end comes out as text.
  const std::vector<Case> cases = {
      {"{\\b1 x\\'e9}", {"{", "Wb=1|\\b1 ", "Tx", "S'|\\'e9", "}"}},
      {"\\li-360\\fi-x", {"Wli=-360|\\li-360", "Wfi|\\fi", "T-x"}},  // "-" without a digit is text
      {"\\{a\\}\\\\\\'4", {"S{|\\{", "Ta", "S}|\\}", "S\\|\\\\", "S'|\\'", "T4"}},
      {"a\r\nb\\\r\n", {"Ta\r\nb", "S\r|\\\r", "T\n"}},
      {"{\\bin3 {}}x}", {"{", "Wbin=3|\\bin3 {}}", "Tx", "}"}},  // the data holds braces
      {"\\bin99 {", {"Wbin=99|\\bin99 {"}},                      // data to the end of the text
      {"\\bin-2 {", {"Wbin=-2|\\bin-2 ", "{"}},
      {"x\\", {"Tx", "T\\"}},
      {"\\u8364?\\*\\fs99999999999999 ", {"Wu=8364|\\u8364", "T?", "S*|\\*", "Wfs=9999999999999|\\fs99999999999999 "}},
  };
  for (const Case& c : cases) EXPECT_EQ(Pieces(c.rtf), c.pieces) << c.rtf;
}

TEST(RtfLexer, FindsTheEndOfAGroup) {
  EXPECT_EQ(GroupEnd("a{b{c}d}e", 1), 8u);
  // The brace at 2 is escaped and the one at 10 is the data byte of \bin1. The brace at 11 closes
  // the inner group and the one at 12 the outer, so the end is 13, one past it.
  EXPECT_EQ(GroupEnd("{\\}{\\bin1 }}}x", 0), 13u);
  EXPECT_EQ(GroupEnd("{{}", 0), 3u);  // never closed: the text's end
}

TEST(Markers, SpellingsReadBack) {
  struct Case {
    std::string marker;
    MarkerKind kind;
    std::string name;
    int64_t item;
  };
  const std::vector<Case> cases = {
      {FieldMarker("NAME"), MarkerKind::kField, "NAME", 0},
      {ItemMarker("PHONE", 12), MarkerKind::kItem, "PHONE", 12},
      {TableStartMarker("Items"), MarkerKind::kTableStart, "Items", 0},
      {TableEndMarker("Items"), MarkerKind::kTableEnd, "Items", 0},
      {PictureMarker("logo"), MarkerKind::kPicture, "logo", 0},
      {"#A01#", MarkerKind::kField, "A01", 0},
      {"#TABLE#", MarkerKind::kField, "TABLE", 0},
      {"#1234567890#", MarkerKind::kField, "1234567890", 0},
      // As many digits as vorrel fills as an item, and one more.
      {"#ITEM9876543210#", MarkerKind::kItem, "ITEM", 9876543210},
      {"#ITEM19876543210#", MarkerKind::kField, "ITEM19876543210", 0},
  };
  for (const Case& c : cases) {
    const MarkerMeaning meaning = ReadMarker(c.marker);
    EXPECT_EQ(meaning.kind, c.kind) << c.marker;
    EXPECT_EQ(meaning.name, c.name) << c.marker;
    EXPECT_EQ(meaning.item, c.item) << c.marker;
  }
  EXPECT_EQ(ItemMarker("PHONE", 2), "#PHONE2#");
  std::string reused = "#SOMETHING LONGER#";
  SpellItemMarker(reused, "A", 7);
  EXPECT_EQ(reused, "#A7#");
}

TEST(Markers, SpansInText) {
  // The spans give the places of the two "#" bytes, both inclusive. "##" has no name and "# Y#"
  // starts with a space, so neither counts; a byte above 127 and a dot may stand in a name.
  const std::vector<MarkerSpan> spans = FindMarkerSpans("a #X# ## # Y# #\xc9t.1#");
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0].first, 2u);
  EXPECT_EQ(spans[0].last, 4u);
  EXPECT_EQ(spans[1].first, 14u);
  EXPECT_EQ(spans[1].last, 19u);
}

// Copies of one marker are one step of the search, and spans list each copy; after a copy cut
// short the search goes on as after any "#".
TEST(Markers, SearchStepsAndRuns) {
  const auto steps_of = [](std::string_view text) {
    std::vector<std::vector<size_t>> steps;
    MarkerStep step;
    for (MarkerSearch search(text); search.Next(step);) steps.push_back({step.first, step.stop, step.copies});
    return steps;
  };
  using Steps = std::vector<std::vector<size_t>>;
  // A step is the opening "#", the byte that stopped the name, and the number of copies. With 0
  // copies the stopping byte may itself open the next step: 9 stops at the "#" at 10, which is
  // then tried and stops at the space at 11. A name cut off by the text's end stops at its size,
  // 14.
  EXPECT_EQ(steps_of("a #X##X# ## #Y"), (Steps{{2, 4, 2}, {9, 10, 0}, {10, 11, 0}, {12, 14, 0}}));
  EXPECT_EQ(steps_of("#A##A##A##A"), (Steps{{0, 2, 3}, {9, 11, 0}}));
  EXPECT_EQ(steps_of("#A##AB#"), (Steps{{0, 2, 1}, {3, 6, 1}}));
  EXPECT_EQ(steps_of(""), Steps{});

  const std::vector<MarkerSpan> spans = FindMarkerSpans("#A##A##A#x#A#");
  ASSERT_EQ(spans.size(), 4u);
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(spans[k].first, 3 * k);
  EXPECT_EQ(spans[3].first, 10u);
  EXPECT_EQ(spans[3].last, 12u);
}

TEST(MarkerGroup, NeedsRoomBeforeTheMarker) {
  const std::string text = "{\\rtlch\\f0 {\\rtlch #A#";
  // Positions count from 1. The nearer group at 12 leaves one byte between its "{\rtlch" and the
  // marker at 20 (20 - 12 - 7), which is too little, so the search goes back to the group at 1
  // with its 12 bytes. A result of 0 means no group has the five bytes needed.
  EXPECT_EQ(MarkerGroupBefore(text, 20), 1);
  EXPECT_EQ(NearestMarkerGroupBefore(text, 20), 12);
  EXPECT_EQ(RoomBefore(12, 20), 1);
  EXPECT_EQ(RoomBefore(1, 20), 12);
  EXPECT_EQ(MarkerGroupBefore("{\\rtlch     #A#", 13), 1);  // exactly five bytes
  EXPECT_EQ(MarkerGroupBefore("{\\rtlch    #A#", 12), 0);   // four
}

}  // namespace
}  // namespace report
