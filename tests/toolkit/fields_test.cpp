// Tests of delimited fields, search, replace, substrings and trimming.
#include "toolkit/fields.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <vector>

namespace toolkit {
namespace {

using namespace std::string_literals;

// This value has no positive counterpart in 32 bits, so negating an index, start or count before
// checking its range would overflow on it.
constexpr int32_t kMinInt = std::numeric_limits<int32_t>::min();
constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();

// An empty delimiter selects the default mode, with commas, quotes and trimming. The list has at
// least one field in the cases here, since even an empty text reads as one empty field.
struct FieldsCase {
  std::string text;
  std::string delimiter;
  std::vector<std::string> fields;
};

// Checks the count, the whole list, and every index from both ends and just
// beyond them, so ParseField and ParseAll are held to the same reading.
void ExpectFields(const FieldsCase& c) {
  // The checks below are shared by many cases, so the trace is what tells which text and delimiter
  // a failure belongs to.
  SCOPED_TRACE("text \"" + c.text + "\" delimiter \"" + c.delimiter + "\"");
  const int32_t count = static_cast<int32_t>(c.fields.size());
  EXPECT_EQ(ParseCount(c.text, c.delimiter), count);
  EXPECT_EQ(ParseAll(c.text, c.delimiter), c.fields);
  // Indexes count from 1 at the front and from -1 at the back. With three fields, i = 1 checks the
  // first field and, as -1, the last; by i = 3 both directions have covered the whole list.
  for (int32_t i = 1; i <= count; ++i) {
    EXPECT_EQ(ParseField(c.text, c.delimiter, i), c.fields[i - 1]) << "index " << i;
    EXPECT_EQ(ParseField(c.text, c.delimiter, -i), c.fields[count - i]) << "index " << -i;
  }
  // An index outside the list gives the same empty string as an empty field does, so a caller that
  // must tell them apart needs ParseCount.
  for (int32_t out : {0, count + 1, -count - 1, kMinInt, kMaxInt}) {
    EXPECT_EQ(ParseField(c.text, c.delimiter, out), "") << "index " << out;
  }
}

TEST(ParseFields, WithDelimiter) {
  // Delimiters are matched from left to right without overlap: "aaa" split at "aa" is an empty
  // field and "a". A delimiter at the very end still opens one more, empty field. The s suffix
  // keeps zero bytes in the literals, which a plain C string would end at.
  const FieldsCase cases[] = {
      {"", "\r\n", {""}},
      {"a\r\nb\r\n", "\r\n", {"a", "b", ""}},
      {"a:b:c", ":", {"a", "b", "c"}},
      {"aaa", "aa", {"", "a"}},
      {"a, b", ", ", {"a", "b"}},
      // A delimiter is matched whole, never as a set of single bytes.
      {"a\rb\nc\r\nd", "\r\n", {"a\rb\nc", "d"}},
      {"ab", "abc", {"ab"}},
      {":a:", ":", {"", "a", ""}},
      // Quotes and spaces mean nothing here.
      {" \"x:y\" : z ", ":", {" \"x", "y\" ", " z "}},
      {"a\0b\0\0c"s, "\0"s, {"a", "b", "", "c"}},
      {"k\0v:w"s, ":", {"k\0v"s, "w"}},
  };
  for (const FieldsCase& c : cases) ExpectFields(c);
}

TEST(ParseFields, DefaultMode) {
  // A quote counts when it is the first byte of a field after its spaces. The field then runs to
  // the next quote, or to the text's end if there is none, and what follows up to the comma is
  // dropped. So a doubled quote is no escape: "a""b" reads as a. Trimming takes spaces and leaves
  // tabs, CR and LF.
  const FieldsCase cases[] = {
      {"", "", {""}},
      {"   ", "", {""}},
      {"a,b", "", {"a", "b"}},
      {" a , \"b,c\" x, d ", "", {"a", "b,c", "d"}},
      {"\"a\"\"b\",c", "", {"a", "c"}},
      {"a,,b", "", {"a", "", "b"}},
      {",a", "", {"", "a"}},
      {"a,", "", {"a", ""}},
      {"a,   ", "", {"a", ""}},
      {"\"a\",", "", {"a", ""}},
      {"\"a,b", "", {"a,b"}},
      {"a\"b,c\"", "", {"a\"b", "c\""}},
      {"  \"  q  \"  ,  r  ", "", {"  q  ", "r"}},
      {"x\tq ,y", "", {"x\tq", "y"}},
      {"\"a\" tail", "", {"a"}},
      {"\"\",\"\"", "", {"", ""}},
      {"a\r\n ,\0b"s, "", {"a\r\n", "\0b"s}},
  };
  for (const FieldsCase& c : cases) ExpectFields(c);
}

TEST(ParseFields, DefaultDelimiterArgument) {
  // Leaving the delimiter out must mean the default mode, the same as passing an empty one.
  EXPECT_EQ(ParseCount(" a , \"b,c\" x, d "), 3);
  EXPECT_EQ(ParseAll("a,b"), (std::vector<std::string>{"a", "b"}));
}

TEST(FindText, Table) {
  struct Case {
    // A positive start is the first place, counted from 1, where a match may begin. A negative
    // start searches backward, and the whole match must lie at or before that place from the end.
    // In ten bytes, -5 means place 6, where "cdef" at 3 to 6 just fits; -6 means place 5 and finds
    // nothing.
    int32_t start;
    std::string text;
    std::string pattern;
    int32_t result;
  };
  // An empty pattern is found at the start itself, even past the text's end: start 5 in "abc"
  // gives 5, and -1 gives 3. An empty text gives 0 for it all the same, as does a negative start
  // that reaches before the first byte.
  const Case cases[] = {
      {1, "abcdefghij", "cdef", 3},
      {3, "abcdefghij", "cdef", 3},
      {4, "abcdefghij", "cdef", 0},
      {10, "abcdefghij", "j", 10},
      {11, "abcdefghij", "j", 0},
      {-1, "abcdefghij", "cdef", 3},
      {-5, "abcdefghij", "cdef", 3},
      {-6, "abcdefghij", "cdef", 0},
      {-8, "abcdefghij", "abc", 1},
      {-9, "abcdefghij", "abc", 0},
      {-10, "abcdefghij", "a", 1},
      {-11, "abcdefghij", "a", 0},
      {-1, "abcabc", "bc", 5},
      {-2, "abcabc", "bc", 2},
      {-1, "aaa", "aa", 2},
      {0, "abc", "b", 0},
      {5, "abc", "", 5},
      {-1, "abc", "", 3},
      {-4, "abc", "", 0},
      {1, "", "", 0},
      {1, "", "a", 0},
      {-1, "", "a", 0},
      {1, "ab", "abc", 0},
      {-1, "ab", "abc", 0},
      {2, "abab", "ab", 3},
      {-2, "xx}yy}", "}", 3},
      {1, "a\0b\0c"s, "\0c"s, 4},
      {-1, "\0a\0a"s, "\0"s, 3},
      {kMaxInt, "abc", "", kMaxInt},
      {kMaxInt, "abc", "c", 0},
      {kMinInt, "abc", "a", 0},
      {kMinInt, "abc", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindText(c.start, c.text, c.pattern), c.result)
        << "start " << c.start << " text \"" << c.text << "\" pattern \"" << c.pattern << "\"";
  }
}

TEST(ReplaceAll, Table) {
  struct Case {
    std::string text;
    std::string pattern;
    std::string replacement;
    std::string result;
  };
  // The scan goes on behind what it replaced and does not read the replacement again. That is why
  // "a" to "aa" ends, and why "#v##v#" becomes "#v#!#v#!" although the result still holds the
  // pattern. An empty pattern leaves the text alone.
  const Case cases[] = {
      {"#a# #a#", "#a#", "1", "1 1"},
      {"aaa", "aa", "b", "ba"},
      {"xax", "a", "aa", "xaax"},
      {"a", "a", "", ""},
      {"abc", "", "x", "abc"},
      {"ab", "abc", "x", "ab"},
      {"", "a", "x", ""},
      {"abc", "z", "x", "abc"},
      {"#v##v#", "#v#", "#v#!", "#v#!#v#!"},
      {"a\0b\0"s, "\0"s, "--", "a--b--"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceAll(c.text, c.pattern, c.replacement), c.result)
        << "text \"" << c.text << "\" pattern \"" << c.pattern << "\"";
    // The in-place form works on a copy, because the case's text is still needed for the failure
    // message.
    std::string in_place = c.text;
    ReplaceAllInPlace(in_place, c.pattern, c.replacement);
    EXPECT_EQ(in_place, c.result) << "in place: text \"" << c.text << "\" pattern \"" << c.pattern << "\"";
  }
}

// In place the text shrinks, keeps its length or grows; the count is that of the
// occurrences replaced, and a pattern or replacement taken from the text itself is used
// as it stood.
TEST(ReplaceAllInPlace, CountsAndSelfReplacement) {
  std::string text = "#a#-#a#-#a#";
  EXPECT_EQ(ReplaceAllInPlace(text, "#a#", "xyz"), 3);
  EXPECT_EQ(text, "xyz-xyz-xyz");
  EXPECT_EQ(ReplaceAllInPlace(text, "q", "r"), 0);
  EXPECT_EQ(text, "xyz-xyz-xyz");

  std::string grows = "ab|ab";
  // The replacement is a view of "ab|a" inside the text that is being rewritten. It must keep that
  // value while bytes move: "ab", then "ab|a", then "ab" make "abab|aab".
  EXPECT_EQ(ReplaceAllInPlace(grows, "|", std::string_view(grows).substr(0, 4)), 1);
  EXPECT_EQ(grows, "abab|aab");
  std::string shrinks = "ab|cd|";
  EXPECT_EQ(ReplaceAllInPlace(shrinks, "cd|", std::string_view(shrinks).substr(0, 2)), 1);
  EXPECT_EQ(shrinks, "ab|ab");
  std::string own_pattern = "xy-xy-xy";  // the pattern is the text's first two bytes
  // The first replacement overwrites the two bytes the pattern views. Comparing against the
  // changed bytes would miss the later matches, and the count would fall short of 3.
  EXPECT_EQ(ReplaceAllInPlace(own_pattern, std::string_view(own_pattern).substr(0, 2), "z"), 3);
  EXPECT_EQ(own_pattern, "z-z-z");
}

TEST(RemoveAll, Table) {
  struct Case {
    std::string text;
    std::string pattern;
    std::string result;
  };
  // Bytes that come together after a removal are not searched again. Removing "\par" leaves the
  // space after it in place, so "a\par b\par" gives "a b".
  const Case cases[] = {
      {"a\\par b\\par", "\\par", "a b"}, {"abc", "", "abc"},     {"ab", "abc", "ab"}, {"aaa", "aa", "a"}, {"", "x", ""},
      {"\\par\\par", "\\par", ""},       {"x\0y"s, "\0"s, "xy"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RemoveAll(c.text, c.pattern), c.result) << "text \"" << c.text << "\"";
  }
}

// A template full of picture text is large; every occurrence must still be
// replaced exactly once, with the text between them kept.
TEST(ReplaceAll, ManyOccurrencesInALargeText) {
  std::string text;
  std::string expected;
  for (int i = 0; i < 100000; ++i) {
    text += "0A#p#";
    expected += "0A<pic>";
  }
  EXPECT_EQ(ReplaceAll(text, "#p#", "<pic>"), expected);
  // Of the five bytes in a repeat, the three of the marker go, which leaves 2 * 100000.
  EXPECT_EQ(RemoveAll(text, "#p#").size(), 200000u);

  std::string grown = text;
  EXPECT_EQ(ReplaceAllInPlace(grown, "#p#", "<pic>"), 100000);
  EXPECT_EQ(grown, expected);
  // The way back makes the text shorter, from seven bytes a repeat to five, so one buffer goes
  // through both growing and shrinking.
  EXPECT_EQ(ReplaceAllInPlace(grown, "<pic>", "#p#"), 100000);
  EXPECT_EQ(grown, text);
}

// Growing in place takes one of three ways: a new buffer when the text has no room, and
// within its room from the end (a few matches) or from the front (many); each gives
// ReplaceAll's result.
TEST(ReplaceAllInPlace, GrowsTheSameWithAndWithoutRoom) {
  for (const int matches : {1, 16, 17, 5000}) {
    std::string text = "head ";
    // "#pp " starts like the pattern but is no match, so a near miss follows each real one and
    // must survive unchanged.
    for (int i = 0; i < matches; ++i) text += "#p# and #pp ";
    const std::string expected = ReplaceAll(text, "#p#", "<picture>");
    for (const bool room : {false, true}) {
      SCOPED_TRACE(testing::Message() << matches << " matches, " << (room ? "with" : "without") << " room");
      std::string in_place = text;
      // Copying a string may leave spare capacity. Asking to drop it comes before the reserve, so
      // that the two rounds differ in room; the library is free to decline the request.
      in_place.shrink_to_fit();
      if (room) in_place.reserve(expected.size() + 100);
      // The address is taken after the reserve, which may itself move the text. From here on the
      // result fits the capacity, so a changed address would mean a needless new buffer.
      const char* const buffer = in_place.data();
      EXPECT_EQ(ReplaceAllInPlace(in_place, "#p#", "<picture>"), matches);
      EXPECT_EQ(in_place, expected);
      if (room) {
        EXPECT_EQ(in_place.data(), buffer) << "the text's own buffer is used";
      }
    }
  }
}

TEST(CopiesAt, Table) {
  struct Case {
    std::string text;
    std::size_t at;
    std::size_t size;
    std::size_t most;
    std::size_t copies;
  };
  // Copies of the piece at the given place are counted, itself included, up to the limit. "xababa"
  // from 1 with size 2 has "ab" twice and then half a piece, so 2. A size of 0, a limit of 0, or a
  // piece that runs past the text's end gives 0.
  const Case cases[] = {
      {"xababa", 1, 2, 9, 2},  {"xababa", 1, 2, 1, 1},     {"ab", 1, 2, 9, 0},       {"ab", 0, 0, 9, 0},
      {"ab", 0, 2, 0, 0},      {"ab", 3, 1, 9, 0},         {"aaaaaaa", 0, 1, 99, 7}, {"aaaaaaa", 0, 2, 99, 3},
      {"aaaaaaa", 0, 1, 6, 6}, {"abcabcabx", 0, 3, 99, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CopiesAt(c.text, c.at, c.size, c.most), c.copies) << c.text << " at " << c.at << " size " << c.size;
  }
  // Every count up to a few blocks of doubling, and one whose copies end just before the last.
  for (std::size_t n = 1; n <= 70; ++n) {
    std::string text = "<";
    for (std::size_t k = 0; k < n; ++k) text += "#A#";
    // The tail has two of the pattern's three bytes, so a count that compares past the end or
    // rounds up would give n + 1.
    text += "#A";
    // Multiplying this limit by the size would overflow size_t, so the text's length has to bound
    // the count. The next check uses a limit within the run: for n = 7 it stops at 4.
    EXPECT_EQ(CopiesAt(text, 1, 3, SIZE_MAX), n) << n << " copies";
    EXPECT_EQ(CopiesAt(text, 1, 3, n / 2 + 1), n / 2 + 1) << n << " copies, counted to half";
  }
}

// Matches that stand one after another, which are replaced together, give what replacing
// them one by one gives: runs of every length, ended by a byte, by part of the pattern or
// by the text's end, patterns that overlap themselves, each way of replacing.
TEST(ReplaceAll, RunsOfMatchesAsOneByOne) {
  // The plain reference: find a match, copy the text before it, add the replacement, and go on
  // behind the match. It shares no code with the functions under test.
  const auto one_by_one = [](const std::string& text, const std::string& pattern, const std::string& replacement) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, from)) {
      out.append(text, from, at - from);
      out += replacement;
      from = at + pattern.size();
    }
    return out.append(text, from);
  };
  for (const std::string pattern : {"#A#", "aa", "aba"}) {
    for (const std::size_t run : {1, 2, 3, 7, 16, 17, 33, 1000, 70001}) {
      // The last ending is the pattern without its final byte. After a run of "aa" it adds one
      // more "a", which must stay in the text and not be paired with anything.
      for (const std::string& end : std::vector<std::string>{"", "x", pattern.substr(0, pattern.size() - 1)}) {
        std::string text = "head ";
        for (std::size_t k = 0; k < run; ++k) text += pattern;
        // A second, short run follows the first, so the search must pick up again correctly behind
        // a run that was replaced as a whole.
        text.append(end).append(" ").append(pattern).append(pattern).append(" tail");
        // The replacements are empty, shorter than the pattern, made of copies of one of the
        // patterns, and much longer, so the text shrinks in some rounds and grows in others.
        for (const std::string replacement : {"", "z", "#A##A#", "<a longer replacement than a block>"}) {
          SCOPED_TRACE(testing::Message() << "pattern " << pattern << ", run " << run << ", end \"" << end
                                          << "\", replacement " << replacement);
          const std::string expected = one_by_one(text, pattern, replacement);
          EXPECT_EQ(ReplaceAll(text, pattern, replacement), expected);
          for (const bool room : {false, true}) {
            std::string in_place = text;
            in_place.shrink_to_fit();
            if (room) in_place.reserve(2 * expected.size());
            ReplaceAllInPlace(in_place, pattern, replacement);
            EXPECT_EQ(in_place, expected) << (room ? "with" : "without") << " room";
          }
        }
      }
    }
  }
}

// Positions are 32-bit: a result beyond 2^31-1 bytes is refused as exhausted
// memory before any buffer is asked for.
TEST(ReplaceAll, ResultTooLongThrowsBadAlloc) {
  // The result would have 2^20 * 4096 = 2^32 bytes. The pairs below reach the same size with half
  // as many matches and a replacement twice as long.
  const std::string text(1 << 20, 'a');
  const std::string replacement(4096, 'b');
  EXPECT_THROW(ReplaceAll(text, "a", replacement), std::bad_alloc);
  const std::string pairs(1 << 20, 'a');
  EXPECT_THROW(ReplaceAll(pairs, "aa", std::string(8192, 'c')), std::bad_alloc);
  std::string in_place = text;
  EXPECT_THROW(ReplaceAllInPlace(in_place, "a", replacement), std::bad_alloc);
  // A refused call leaves the text as it was, so the size has to be worked out before the first
  // byte is changed.
  EXPECT_EQ(in_place, text);
}

TEST(Substring, Table) {
  struct Case {
    std::string text;
    int32_t start;
    int32_t count;
    std::string result;
  };
  // A start of 0 or one outside the text gives nothing. A negative count stands for the text's
  // length plus that count: 1, -1 takes five of six bytes, and 3, -1 also asks for five but gets
  // the four that remain. If the sum is below zero, as with -7, the rest of the text is taken.
  const Case cases[] = {
      {"abcdef", 1, 3, "abc"},
      {"abcdef", 0, 3, ""},
      {"abcdef", -2, 5, "ef"},
      {"abcdef", -6, 2, "ab"},
      {"abcdef", -7, 2, ""},
      {"abcdef", 6, 5, "f"},
      {"abcdef", 7, 1, ""},
      {"abcdef", 1, 0, ""},
      {"abcdef", 1, -1, "abcde"},
      {"abcdef", 3, -1, "cdef"},
      {"abcdef", 1, -6, ""},
      {"abcdef", 1, -7, "abcdef"},
      {"abcdef", 2, -7, "bcdef"},
      {"", 1, 1, ""},
      {"abcdef", 2, kMaxInt, "bcdef"},
      {"abcdef", kMinInt, 1, ""},
      {"abcdef", kMaxInt, 1, ""},
      {"abcdef", 1, kMinInt, "abcdef"},
      {"a\0b"s, 2, 2, "\0b"s},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Substring(c.text, c.start, c.count), c.result) << "start " << c.start << " count " << c.count;
  }
}

TEST(Trim, OnlySpaceBytes) {
  EXPECT_EQ(TrimLeadingSpaces("  a b  "), "a b  ");
  EXPECT_EQ(TrimTrailingSpaces("  a b  "), "  a b");
  EXPECT_EQ(TrimSpaces("  a b  "), "a b");
  // Tabs, CR, LF and zero bytes are not spaces here, and they also shield spaces that lie behind
  // them.
  EXPECT_EQ(TrimSpaces("\ta "), "\ta");
  EXPECT_EQ(TrimSpaces(" \r\n "), "\r\n");
  // With nothing but spaces, or nothing at all, the scan has no other byte to stop it and must end
  // at the text's edge.
  for (const char* spaces : {"", "    "}) {
    EXPECT_EQ(TrimLeadingSpaces(spaces), "");
    EXPECT_EQ(TrimTrailingSpaces(spaces), "");
    EXPECT_EQ(TrimSpaces(spaces), "");
  }
  EXPECT_EQ(TrimSpaces(" \0 "s), "\0"s);
}

TEST(SmallTests, EqualsEmptyLength) {
  EXPECT_TRUE(IsEmpty(""));
  EXPECT_FALSE(IsEmpty(" "));
  EXPECT_FALSE(IsEmpty("\0"s));
  EXPECT_FALSE(TextEquals("Table", "TABLE"));
  EXPECT_TRUE(TextEquals("a\0b"s, "a\0b"s));
  EXPECT_FALSE(TextEquals("a\0b"s, "a\0c"s));
  // The texts differ just by a zero byte at the end, so the comparison has to include the lengths
  // and cannot stop at a zero as C string functions do.
  EXPECT_FALSE(TextEquals("a", "a\0"s));
  EXPECT_EQ(Length(""), 0);
  EXPECT_EQ(Length("a\0b"s), 3);
}

}  // namespace
}  // namespace toolkit
