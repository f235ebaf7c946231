// Unit tests of the checker's reading of RTF text: visible text, markers, split markers, places.
#include "report/check/diagnosis/template_markers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "report/check/diagnosis/check_template.h"
#include "report/check/diagnosis/explain_run.h"
#include "report/check/output/write_output.h"
#include "report/check/reading/code_page.h"
#include "report/check/reading/rare_byte_search.h"
#include "report/check/reading/visible_text.h"
#include "report/driver.h"

namespace report::check {
namespace {

// The check's text output, whole.
std::string TextOutput(const report::check::CheckResult& result) {
  std::string text;
  report::check::OutputText(result, [&text](std::string_view piece) { text += piece; });
  return text;
}

TEST(VisibleText, ShowsWhatAReaderSees) {
  struct Case {
    std::string rtf;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"{\\b bold} text", "bold text"},
      {"a\\'e9b",
       "a\xe9"
       "b"},
      {"\\{x\\}\\\\", "{x}\\"},
      {"{\\*\\bkmkstart #A#}x", "x"},
      {"{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0;}x", "x"},
      {"{\\pict\\bin4 }}}}x}y", "y"},  // binary data may hold braces
      {"a\\par b\\tab c\\cell d", "a\nb\tc\nd"},
      {"a\r\nb\\\r\nc", "ab\nc"},
      {"\\fs-20 x\\u1234?", "x?"},
      {"\\u201\\'c9\\u8364\\'80", "\xc9\x80"},  // a Unicode character shows as its code-page fallback
      // A fallback of text, or none, says nothing: the character shows as its code page byte.
      {"\\u220?x{\\uc0\\u220 y}\\u220?", "\xdcx\xdcy\xdc"},
      {"{\\uc2\\u220??}", "??"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VisibleText(c.rtf).text(), c.shown) << c.rtf;
  }
}

TEST(Markers, AreNamedByWhatFillsThem) {
  const std::string text = "#TABLEItems# #ItemsTABLE# #PICTURElogo# #ITEM12# #A01# #NAME# #TABLE# # x# ## #É#";
  const Places places(text);
  const std::vector<FoundMarker> markers = FindMarkers(text, places);
  using Seen = std::tuple<MarkerKind, std::string, int64_t>;
  std::vector<Seen> seen;
  for (const FoundMarker& marker : markers) seen.emplace_back(marker.kind, marker.name, marker.item);
  const std::vector<Seen> expected = {{MarkerKind::kTableStart, "Items", 0}, {MarkerKind::kTableEnd, "Items", 0},
                                      {MarkerKind::kPicture, "logo", 0},     {MarkerKind::kItem, "ITEM", 12},
                                      {MarkerKind::kField, "A01", 0},        {MarkerKind::kField, "NAME", 0},
                                      {MarkerKind::kField, "TABLE", 0},      {MarkerKind::kField, "É", 0}};
  EXPECT_EQ(seen, expected);
  const std::string tables = "#TABLEA# #PICTUREp# #ATABLE# #TABLEB# #PICTUREp#";
  const std::vector<FoundMarker> found = FindMarkers(tables, Places(tables));
  EXPECT_EQ(NamesOf(found, {MarkerKind::kTableStart, MarkerKind::kTableEnd}), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(NamesOf(found, {MarkerKind::kPicture}), std::vector<std::string>{"p"});
}

// A piece of markup is the raw source, not what it shows: \'c9 and \_ each put a character into
// the typed text and are still reported as splitting the marker.
TEST(SplitMarkers, NameTheMarkupInsideAMarker) {
  struct Case {
    std::string rtf;
    std::string typed;  // empty when no split marker is expected
    std::vector<std::string> markup;
  };
  const std::vector<Case> cases = {
      {"{\\i #NAME#}", "", {}},           {"{#NA}{\\rsid2 ME#}", "#NAME#", {"}{\\rsid2 "}},
      {"#NA\r\nME#", "#NAME#", {"\r\n"}}, {"#NAM\\'c9#", "#NAM\xc9#", {"\\'c9"}},
      {"#A\\-B#", "#AB#", {"\\-"}},  // an optional hyphen shows nothing but still splits
      {"#A\\_B#", "#A-B#", {"\\_"}},
  };
  for (const Case& c : cases) {
    const std::vector<SplitMarker> split = FindSplitMarkers(c.rtf, Places(c.rtf));
    if (c.typed.empty()) {
      EXPECT_TRUE(split.empty()) << c.rtf;
      continue;
    }
    // Fatal, because split[0] below must exist; a failure here also skips the remaining cases.
    ASSERT_FALSE(split.empty()) << c.rtf;
    EXPECT_EQ(split[0].text, c.typed) << c.rtf;
    std::vector<std::string> markup;
    for (const Markup& piece : split[0].markup) markup.push_back(piece.text);
    EXPECT_EQ(markup, c.markup) << c.rtf;
  }
}

TEST(VisibleText, LeadsBackToTheFile) {
  const VisibleText shown("{\\b ab}\\'e9\\par c");
  ASSERT_EQ(shown.text(), "ab\xe9\nc");
  // Offsets of a, b, \'e9, \par and c in the source. The \par entry is 5 wide, 11 to 15, because
  // the space that ends the word belongs to it, which puts c at 16.
  const size_t sources[] = {4, 5, 7, 11, 16};
  const size_t widths[] = {1, 1, 4, 5, 1};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(shown.SourceOf(i), sources[i]) << i;
    EXPECT_EQ(shown.SourceLength(i), widths[i]) << i;
    EXPECT_EQ(shown.IndexAt(sources[i]), i) << i;
  }
  EXPECT_EQ(shown.IndexAt(0), 0u);   // before the first character
  EXPECT_EQ(shown.IndexAt(8), 3u);   // inside "\'e9": the next one
  EXPECT_EQ(shown.IndexAt(17), 5u);  // past the last
}

// The advice follows the kind of split: one look for the marker, retyping it, or (for a letter
// that the word processor writes as an escape, however it is typed) --fix or another name.
TEST(SplitMarkers, ToldByWhetherTheLookChangesOrALetterIsEscaped) {
  struct Case {
    std::string rtf;
    bool changes_look;
    bool escaped;
    std::string_view advice;
  };
  const std::vector<Case> cases = {
      {"{\\loch #CI}{\\loch\\b TY#}", true, false, "give the whole marker one formatting"},
      {"{\\i #}{ZIP#}", true, false, "give the whole marker one formatting"},
      {"#CI{\\b TY#}", true, false, "give the whole marker one formatting"},
      {"{\\f0\\fs24 #ST}{\\f0\\fs24\\lang1031 R#}", false, false, "retype it in one go"},
      {"{\\loch #ST}{\\loch R#}", false, false, "retype it in one go"},
      {"{\\b #A}{\\b1 B#}", false, false, "retype it in one go"},
      {"{\\b #A\\b0 B#}", true, false, "give the whole marker one formatting"},
      {"#NA\r\nME#", false, false, "retype it in one go"},
      {"#SIGN\\'c9#", false, true, "writes a letter of it as an escape"},
      {"#PR\\u220\\'dcFNR#", false, true, "writes a letter of it as an escape"},
      {"{\\b #SIGN}{\\'c9#}", true, true, "give the whole marker one formatting"},
      // A group's end puts back the look it opened with, however it changed it.
      {"{\\fs20{\\fs24\\plain}#A}{\\fs20 B#}", false, false, "retype it in one go"},
      {"{\\b{\\b0 #A}\\b0 B#}", false, false, "retype it in one go"},
      {"{\\b\\i{\\ulnone\\ul #A}B#}", true, false, "give the whole marker one formatting"},
      {"{\\b {\\i\\plain #A}B#}", true, false, "give the whole marker one formatting"},
  };
  for (const Case& c : cases) {
    const std::vector<SplitMarker> split = FindSplitMarkers(c.rtf, Places(c.rtf));
    ASSERT_EQ(split.size(), 1u) << c.rtf;
    EXPECT_EQ(split[0].changes_look, c.changes_look) << c.rtf;
    EXPECT_EQ(split[0].escaped, c.escaped) << c.rtf;
    const std::string text = TextOutput(CheckTemplate("t.rtf", "{\\rtf1 " + c.rtf + "}", std::nullopt, std::nullopt));
    EXPECT_NE(text.find(c.advice), std::string::npos) << text;
  }
}

TEST(UnwritableMarkers, NameTheLetterTheCodePageLacks) {
  // A letter 1258 writes only with a combining mark, one of 1252 in a Vietnamese template, and
  // every letter in a code page that is not single-byte.
  const std::string rtf = "{\\rtf1\\ansi\\ansicpg1258 #X\\u7845?Y# #\\u272?# #A\\u7845?}{B# \\u7845? #Z#}";
  const VisibleText shown(rtf);
  const std::vector<UnwritableMarker> found = FindUnwritableMarkers(rtf, shown);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].written, "#X\\u7845?Y#");
  EXPECT_EQ(found[0].code, 0x1EA5);
  EXPECT_EQ(found[1].written, "#A\\u7845?}{B#");
  EXPECT_NE(shown.text().find("#\xd0#"), std::string::npos);  // U+0110 is a byte of 1258

  const std::string utf8 = "{\\rtf1\\ansi\\ansicpg65001 #PR\\u220?FNR#}";
  const std::vector<Remark> remarks = UnwritableMarkers(utf8, VisibleText(utf8), Places(utf8));
  ASSERT_EQ(remarks.size(), 1u);
  EXPECT_NE(remarks[0].text.find("U+00DC"), std::string::npos) << remarks[0].text;
  EXPECT_NE(remarks[0].text.find("65001 is none of the single-byte"), std::string::npos) << remarks[0].text;
}

TEST(Places, CountLinesAtLineFeeds) {
  const Places places("ab\r\ncd\nef");
  EXPECT_EQ(places.At(0).line, 1);
  EXPECT_EQ(places.At(3).column, 4);  // the CR before a LF still belongs to its line
  EXPECT_EQ(places.At(4).line, 2);
  EXPECT_EQ(places.At(4).column, 1);
  EXPECT_EQ(places.At(8).line, 3);
  EXPECT_EQ(places.At(8).column, 2);
}

// Line ends are counted eight bytes at a time: bytes next to "\n" in value (0x0A ^ 0x80, 0x0B,
// 0x09, 0x8A, 0xFF, 0x00) and line ends at every position in a word must count as a byte-by-byte
// count does.
TEST(Places, CountsLineEndsAmongBytesThatLookAlike) {
  std::string text;
  const char kAlike[] = {'\n', '\x8A', '\x0B', '\x09', '\xFF', '\0', 'x', '\n', '\n', '\r'};
  for (size_t k = 0; k < 997; ++k) text += kAlike[(k * 7 + k / 13) % sizeof kAlike];
  const Places places(text);
  int32_t line = 1;
  size_t line_start = 0;
  for (size_t offset = 0; offset <= text.size(); offset += 3) {
    for (size_t i = offset >= 3 ? offset - 3 : 0; i < offset; ++i) {
      if (text[i] == '\n') {
        ++line;
        line_start = i + 1;
      }
    }
    const Place place = places.At(static_cast<int64_t>(offset));
    EXPECT_EQ(place.line, line) << offset;
    EXPECT_EQ(place.column, static_cast<int32_t>(offset - line_start) + 1) << offset;
  }
}

// Whether a text may hold split markers, as the listing of its markers finds it in the same
// reading and as the repair asks it alone.
TEST(SplitMarkers, MayBeHeldIsToldByTheListingToo) {
  const std::pair<std::string_view, bool> cases[] = {
      {"{\\b #NAME#} #", false}, {"#NA}{ME#", true},   {"#NA{\\b ME#}", true},  {"#NA\\b ME#", true},
      {"#NA\r\nME#", true},      {"\\'23NAME#", true}, {"it's #A# '23", false}, {"", false},
      {"#A# #B#C#", false},      {"#A", false},        {"#A# #B\\par C#", true}};
  for (const auto& [text, split] : cases) {
    bool listed = !split;
    ListMarkers(text, Places(text), &listed);
    EXPECT_EQ(listed, split) << text;
    EXPECT_EQ(MayHoldSplitMarkers(text), split) << text;
  }
}

// A long stretch is counted in blocks: every length around a block's and a count's bounds, line
// ends in every byte (where a byte's count would overflow first) and among bytes that look alike.
TEST(Places, CountsLongStretchesWhole) {
  const char kAlike[] = {'\n', '\x8A', '\x0B', '\x09', '\xFF', '\0', 'x', '\n', '\n', '\r'};
  std::string alike;
  for (size_t k = 0; k < 40'000; ++k) alike += kAlike[(k * 7 + k / 13) % sizeof kAlike];
  const std::string all_line_ends(64 * 255 * 2 + 13, '\n');
  for (const std::string& text : {alike, all_line_ends}) {
    for (size_t size : {size_t{63}, size_t{64}, size_t{65}, size_t{64 * 255}, size_t{64 * 255 + 1},
                        size_t{64 * 256 + 7}, text.size()}) {
      const std::string_view stretch = std::string_view(text).substr(0, size);
      const auto line_ends = std::count(stretch.begin(), stretch.end(), '\n');
      const size_t last = stretch.rfind('\n');
      const Place place = Places(stretch).At(static_cast<int64_t>(size));
      EXPECT_EQ(place.line, line_ends + 1) << size;
      EXPECT_EQ(place.column, static_cast<int32_t>(size - (last == std::string_view::npos ? 0 : last + 1)) + 1) << size;
    }
  }
}

// Places asked for out of order, or twice, come out as when asked in order.
TEST(Places, AnyOrderGivesTheSamePlaces) {
  const std::string_view text = "a\nbb\n\nccc\nd";
  std::vector<std::pair<int32_t, int32_t>> in_order;
  const Places forwards(text);
  // The end offset, text.size(), is included: it is a valid place too.
  for (int64_t offset = 0; offset <= static_cast<int64_t>(text.size()); ++offset) {
    in_order.emplace_back(forwards.At(offset).line, forwards.At(offset).column);
  }
  // A new object for each order, so that no earlier lookup can influence the answers.
  const Places backwards(text);
  // The offset is signed so that the countdown can pass 0 and end; an unsigned one would wrap
  // round.
  for (int64_t offset = static_cast<int64_t>(text.size()); offset >= 0; --offset) {
    EXPECT_EQ(std::make_pair(backwards.At(offset).line, backwards.At(offset).column), in_order[offset]) << offset;
  }
  const Places jumping(text);
  for (const int64_t offset : {9, 2, 11, 0, 5, 9, 6}) {
    EXPECT_EQ(std::make_pair(jumping.At(offset).line, jumping.At(offset).column), in_order[offset]) << offset;
  }
}

// Names and values are shown as the template's code page reads them, in UTF-8; what it has no
// character for, and every control byte, as <hex>.
TEST(CodePages, TextIsShownInUtf8FromTheTemplatesCodePage) {
  struct Case {
    std::string_view rtf;
    std::string_view shown;
  };
  const std::vector<Case> cases = {
      {"{\\rtf1\\ansi #PR\xdc"
       "FNR#}",
       "#PR\xc3\x9c"
       "FNR#"},                                                 // no \\ansicpg: 1252
      {"{\\rtf1\\ansi\\ansicpg1250 #\x8a#}", "#\xc5\xa0#"},     // Š
      {"{\\rtf1\\ansi\\ansicpg1251 #\xc0#}", "#\xd0\x90#"},     // А
      {"{\\rtf1\\ansi\\ansicpg874 #\xa1#}", "#\xe0\xb8\x81#"},  // ก
      {"{\\rtf1\\ansi\\ansicpg1252 #A\x81#}", "#A<81>#"},       // none in 1252
      {"{\\rtf1\\ansi\\ansicpg932 #\x82\xa0#}", "#<82><A0>#"},  // not single-byte
  };
  for (const Case& c : cases) {
    const std::string text = TextOutput(CheckTemplate("t.rtf", c.rtf, std::nullopt, std::nullopt));
    EXPECT_NE(text.find("  " + std::string(c.shown) + "  field"), std::string::npos) << text;
  }
}

// Plain ASCII reads the same either way and is not reported as UTF-8; it takes at least one
// complete multi-byte sequence, so a lone lead byte at the end fails.
TEST(CodePages, Utf8IsToldFromTheAnsiCodePage) {
  EXPECT_TRUE(LooksLikeUtf8("M\xc3\xbcller"));
  EXPECT_TRUE(LooksLikeUtf8("\xef\xbb\xbfNAME:x"));  // a byte order mark
  EXPECT_FALSE(LooksLikeUtf8("M\xfcller"));
  EXPECT_FALSE(LooksLikeUtf8("plain"));
  EXPECT_FALSE(LooksLikeUtf8("end\xc3"));
  EXPECT_EQ(CodePage("{\\rtf1\\ansi\\ansicpg1251\\deff0"), 1251);
  EXPECT_FALSE(CodePage("{\\rtf1\\ansi\\deff0").has_value());
}

// The code page is the header's: the word in the body (quoted in a field's instruction, say)
// names none, nor does one after the font table.
TEST(CodePages, ComeFromTheHeader) {
  EXPECT_EQ(CodePage("{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0 Arial;}}\\ansicpg1251 x}"), 1250);
  EXPECT_EQ(CodePage("\xef\xbb\xbf{\\rtf1\\ansicpg1253{\\fonttbl}}"), 1253);  // a byte order mark first
  EXPECT_FALSE(CodePage("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\ansicpg1251 x}").has_value());
  EXPECT_FALSE(CodePage("{\\rtf1{\\field{\\*\\fldinst QUOTE \\ansicpg1251}}}").has_value());
  EXPECT_EQ(CodePage("\\ansicpg1254 x"), 1254);  // no group at all: the whole text
}

// A word is found by its rare byte wherever it stands, and only whole.
TEST(RareByteSearch, FindsTheWordWhole) {
  struct Case {
    std::string_view text;
    size_t from;
    size_t found;
  };
  constexpr std::string_view kWord = "{\\listtext";
  for (const Case& c : {Case{"{\\b x}{\\listtext 1.}", 0, 6}, Case{"{\\listtext}", 0, 0},
                        Case{"{\\listtext}{\\listtext}", 1, 11}, Case{"{\\listtex", 0, std::string_view::npos},
                        Case{"x{\\listtext", 0, 1}, Case{"{\\lisxtext {\\listtexx", 0, std::string_view::npos},
                        Case{"{\\listtext", 11, std::string_view::npos}, Case{"", 0, std::string_view::npos}}) {
    EXPECT_EQ(FindByRareByte(c.text, kWord, 8, c.from), c.found) << c.text << " from " << c.from;
  }
}

// An observer makes the operations gather what they did; the text must come out as vorrel's walk
// leaves it.
TEST(Walk, ObservingChangesNothing) {
  const std::string templ =
      "{\\rtf1 {\\rtlch\\f0 \\fs20 #TABLEItems#}\\par \\trowd \\lastrow \\ltrrow\\cellx2000"
      "{\\rtlch\\f0 #ITEM1#\\cell}{\\rtlch\\f0 #ITEM2#\\cell}\\row {\\rtlch\\f0 \\fs20 #ItemsTABLE#}\\par #NAME# #S1#}";
  const std::string data = "NAME:x\r\nTABLE:Items:2\r\nITEM:a,b\r\nITEM:c,d\r\nS:1,2\r\nTABLE: :1\r\nPICTURE:p:none";
  struct Seen : WalkObserver {
    void Line(const WalkLine& line, const LineRequest&, const LineOutcome&) override { indexes.push_back(line.index); }
    std::vector<size_t> indexes;
  } seen;
  EXPECT_EQ(ApplyData(templ, data, &seen), ApplyData(templ, data));
  EXPECT_EQ(seen.indexes, (std::vector<size_t>{0, 1, 4, 5, 6}));
}

// The one pass over a template's table and picture markers must find what a search for each
// finds: every place of each marker text, overlapping ones too, and in plain text what
// FindInPlainText gives for it (which passes over a copy that shares the last one's "#").
TEST(LayoutMarkers, FoundAsASearchForEachFindsThem) {
  std::vector<std::string> texts = {
      "#TABLEa#TABLEa#TABLEa#x",
      "{\\*\\x #PICTUREp#} #PICTUREp#PICTUREp# \\#PICTUREp# #PICTUREq#",
      "#aTABLE#TABLEb# #TA BLEc# #TABLE# {\\b #TABLEd}#",
  };
  // Many marker texts, each standing several times among the others: the table of their
  // numbers grows while the places are counted.
  texts.emplace_back();
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 40; ++i)
      texts.back() += "#PICTUREp" + std::to_string(i) + "# #TABLEt" + std::to_string(i % 7) + "#";
  }
  for (const std::string& text : texts) {
    const MarkerOccurrences found = FindLayoutMarkers(text);
    const auto plain = FindLayoutMarkersInPlainText(text);
    for (size_t i = 0; i < found.size(); ++i) {
      const std::string marker(found.Text(i));
      const std::span<const int32_t> of = found.Of(marker);
      const std::vector<int32_t> places(of.begin(), of.end());
      std::vector<int32_t> searched;
      for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
        searched.push_back(static_cast<int32_t>(at) + 1);
      }
      EXPECT_EQ(places, searched) << marker << " in " << text;
      const auto in_plain = plain.find(marker);
      EXPECT_EQ(in_plain == plain.end() ? std::vector<size_t>() : in_plain->second, FindInPlainText(text, marker))
          << marker << " in " << text;
    }
    for (const auto& entry : plain) EXPECT_FALSE(found.Of(entry.first).empty()) << entry.first;
  }
  EXPECT_EQ(FindLayoutMarkers(texts[0]).size(), 1u);
  EXPECT_EQ(FindLayoutMarkers(texts[2]).size(), 3u);  // "#aTABLE#", "#TABLEb#" and "#TABLE#"
  EXPECT_EQ(FindLayoutMarkers(texts[3]).size(), 47u);
}

}  // namespace
}  // namespace report::check
