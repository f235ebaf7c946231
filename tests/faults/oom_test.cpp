// Exhausted memory: every operation run with its k-th allocation failing, for k = 1, 2, ...
// until a run needs no refused allocation; once with one failure, once with every later one
// failing too. Toolkit functions give their complete result or throw std::bad_alloc; the
// report operations never throw and give the text as it stood before the failed step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <new>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "report/driver.h"
#include "report/embed_picture.h"
#include "report/expand_table.h"
#include "report/file_access.h"
#include "report/fill_field.h"
#include "report/rtf_balance.h"
#include "report/rules/table_layout.h"
#include "tests/faults/allocation.h"
#include "tests/support/unique_folder.h"
#include "toolkit/fields.h"
#include "toolkit/numbers.h"

namespace {

namespace fs = std::filesystem;

template <typename Result>
struct Outcome {
  std::optional<Result> result;  // empty when std::bad_alloc came out
  uint64_t k = 0;
  bool persistent = false;
  bool refused = false;  // some allocation was refused during the run
};

// Runs op(input copy) for every k in both modes; the copy is made, and prepare() run, before
// failures are armed, and check sees each outcome after they are disarmed.
template <typename Input, typename Op, typename Check>
void ForEveryFailure(
    const Input& input, Op op, Check check, const std::function<void()>& prepare = [] {}) {
  using Result = decltype(op(std::declval<Input>()));
  for (const bool persistent : {false, true}) {
    for (uint64_t k = 1;; ++k) {
      prepare();
      Input argument = input;
      Outcome<Result> outcome;
      outcome.k = k;
      outcome.persistent = persistent;
      {
        fault::ScopedFailure failure(k, persistent);
        try {
          outcome.result.emplace(op(std::move(argument)));
        } catch (const std::bad_alloc&) {
        }
        outcome.refused = fault::Refused();
      }
      SCOPED_TRACE(testing::Message() << "allocation " << k << (persistent ? " and after" : ""));
      if (!outcome.refused) {
        ASSERT_TRUE(outcome.result.has_value()) << "bad_alloc with no refused allocation";
      }
      check(outcome);
      if (!outcome.refused || testing::Test::HasFatalFailure()) break;
      ASSERT_LT(k, 100000u) << "the operation never completes";
    }
  }
}

template <typename Result>
void ExpectOneOf(const Outcome<Result>& outcome, const std::vector<Result>& allowed) {
  ASSERT_TRUE(outcome.result.has_value()) << "std::bad_alloc escaped";
  EXPECT_NE(std::find(allowed.begin(), allowed.end(), *outcome.result), allowed.end())
      << "not a text the operation can stand at: " << testing::PrintToString(*outcome.result);
  if (!outcome.refused) {
    EXPECT_EQ(*outcome.result, allowed.back()) << "complete run, incomplete result";
  }
}

// A toolkit function: its complete result, or std::bad_alloc and nothing else.
template <typename Result>
void ExpectCompleteOrThrown(const std::function<Result()>& function) {
  const Result complete = function();
  ForEveryFailure(
      0, [&](int) { return function(); },
      [&](const Outcome<Result>& outcome) {
        if (outcome.result.has_value()) {
          EXPECT_EQ(*outcome.result, complete);
        }
      });
}

// Texts longer than the 15 bytes a std::string holds in place, so that they allocate.
const std::string kFieldTemplate =
    "{\\rtf1 {\\rtlch\\f0 \\fs20 Dear #NAME#,}\\par #NAME# #ITEM1# #ITEM2# #ITEM3# #ITEM1#}";
const std::string kLongText = "   Lorem ipsum dolor sit amet, #NAME# consectetur\\par adipiscing #NAME#\\par   ";

TEST(ExhaustedMemory, ToolkitFieldFunctionsGiveTheWholeResultOrThrow) {
  using Texts = std::vector<std::string>;
  ExpectCompleteOrThrown<std::string>(
      [] { return toolkit::ParseField("alpha-long-field:beta-long-field:gamma", ":", 2); });
  ExpectCompleteOrThrown<Texts>([] { return toolkit::ParseAll("first line, long\r\nsecond line, long\r\n\r\nlast"); });
  ExpectCompleteOrThrown<Texts>(
      [] { return toolkit::ParseAll(" one item, long ,\"quoted, with a comma\" dropped, third item here"); });
  ExpectCompleteOrThrown<int32_t>([] { return toolkit::ParseCount("a,\"b,c\",d and a longer tail", ""); });
  ExpectCompleteOrThrown<std::string>([] { return toolkit::ReplaceAll(kLongText, "#NAME#", "John Smith the Third"); });
  ExpectCompleteOrThrown<std::string>([] { return toolkit::ReplaceAll(kLongText, "absent", "x"); });
  ExpectCompleteOrThrown<std::string>([] { return toolkit::RemoveAll(kLongText, "\\par"); });
  ExpectCompleteOrThrown<std::string>([] { return toolkit::Substring(kLongText, 4, -3); });
  ExpectCompleteOrThrown<std::string>([] { return toolkit::TrimLeadingSpaces(kLongText); });
  ExpectCompleteOrThrown<std::string>([] { return toolkit::TrimTrailingSpaces(kLongText); });
  ExpectCompleteOrThrown<std::string>([] { return toolkit::TrimSpaces(kLongText); });
}

// In place, the text is whole or as it was. Twenty matches are more than the replacement
// keeps the positions of.
TEST(ExhaustedMemory, ReplaceAllInPlaceLeavesTheTextWholeOrAsItWas) {
  struct Case {
    std::string text;
    std::string pattern;
    std::string replacement;
  };
  std::string many;
  for (int i = 0; i < 20; ++i) many += "#N# ";
  const Case cases[] = {
      {many, "#N#", "a longer value"}, {kLongText, "#NAME#", "John Smith the Third"}, {kLongText, "\\par", ""}};
  for (const Case& c : cases) {
    std::string complete = c.text;
    toolkit::ReplaceAllInPlace(complete, c.pattern, c.replacement);
    ForEveryFailure(
        c.text,
        [&c](std::string in) {
          try {
            toolkit::ReplaceAllInPlace(in, c.pattern, c.replacement);
          } catch (const std::bad_alloc&) {
          }
          return in;
        },
        [&](const Outcome<std::string>& outcome) {
          ExpectOneOf(outcome, {c.text, complete});
        });
  }
}

// A replacement whose result would pass 2^31-1 bytes fails before it asks for any memory:
// a million matches growing by 4 KiB each, on a text whose room would take them, or not.
TEST(ExhaustedMemory, AReplacementPastTheCapAllocatesNothing) {
  const std::string original(1 << 20, 'a');
  const std::string replacement(4096, 'b');
  std::string roomy = original;
  roomy.reserve(2 * original.size());
  std::string tight = original;
  for (std::string* text : {&roomy, &tight}) {
    fault::FailAllocation(0);
    EXPECT_THROW(toolkit::ReplaceAllInPlace(*text, "a", replacement), std::bad_alloc);
    EXPECT_THROW(toolkit::ReplaceAll(*text, "a", replacement), std::bad_alloc);
    EXPECT_EQ(fault::Allocations(), 0u);
    EXPECT_EQ(*text, original);
  }
}

TEST(ExhaustedMemory, ToolkitNumberFunctionsGiveTheWholeResultOrThrow) {
  ExpectCompleteOrThrown<std::string>([] { return toolkit::NumberToText(0.000123456789012345); });
  ExpectCompleteOrThrown<std::string>([] { return toolkit::NumberToText(-2.5E-300); });
  ExpectCompleteOrThrown<std::string>([] { return toolkit::HexText(-1, 16); });
  ExpectCompleteOrThrown<std::string>([] { return toolkit::FormatNumber(1.2345678901234568E+18, "#.00####"); });
  ExpectCompleteOrThrown<std::string>(
      [] { return toolkit::FormatNumber(-std::numeric_limits<double>::infinity(), "#.00"); });
  ExpectCompleteOrThrown<double>([] { return toolkit::TextToNumber("  3.14159265358979323846264338327950288"); });
  ExpectCompleteOrThrown<double>([] { return toolkit::TextToNumber("123456789012345678901234e-4000"); });
}

// The walk passes over a table line's rows even out of memory: reading its count needs none.
TEST(ExhaustedMemory, ReadingANumberNeedsNoMemory) {
  const std::string texts[] = {"2",
                               "2.5",
                               "  3.14159265358979323846264338327950288",
                               "1e-300",
                               "1e400",
                               "&HFFFF",
                               "123456789012345678901234e-341",
                               "4.9e-324",
                               "1.7976931348623157e308"};
  for (const std::string& text : texts) {
    const double complete = toolkit::TextToNumber(text);
    fault::ScopedFailure failure(1, /*persistent=*/true);
    EXPECT_EQ(toolkit::TextToNumber(text), complete) << text;
    EXPECT_FALSE(fault::Refused()) << text;
  }
  const std::string_view lines[] = {"TABLE:Items:1.5", "ITEM:a", "ITEM:b", "ITEM:c"};
  fault::ScopedFailure failure(1, /*persistent=*/true);
  EXPECT_EQ(report::RowsTaken(lines, 0), 2u);
}

// The texts a field line passes through: the template, then after each item's replacement.
std::vector<std::string> FillSteps(const std::string& templ, const std::string& line) {
  std::vector<std::string> steps{templ};
  const std::string key = toolkit::ParseField(line, ":", 1);
  const std::string value = toolkit::ParseField(line, ":", 2);
  if (toolkit::ParseCount(value) == 1) {
    steps.push_back(toolkit::ReplaceAll(templ, "#" + key + "#", value));
    return steps;
  }
  const std::vector<std::string> items = toolkit::ParseAll(value);
  for (size_t i = 0; i < items.size(); ++i) {
    steps.push_back(toolkit::ReplaceAll(steps.back(), "#" + key + std::to_string(i + 1) + "#", items[i]));
  }
  return steps;
}

struct FillInput {
  std::string templ;
  std::string line;
};

TEST(ExhaustedMemory, FillFieldStopsBeforeTheFailedReplacement) {
  for (const std::string line : {"NAME:John Smith the Third", "ITEM:Bolt with a long name, \"10,5 pieces\",pcs"}) {
    SCOPED_TRACE(line);
    const std::vector<std::string> steps = FillSteps(kFieldTemplate, line);
    ForEveryFailure(
        FillInput{kFieldTemplate, line}, [](FillInput in) { return report::FillField(std::move(in.templ), in.line); },
        [&](const Outcome<std::string>& outcome) { ExpectOneOf(outcome, steps); });
    // The in-place form hands the failure on, with the text at a step boundary.
    ForEveryFailure(
        FillInput{kFieldTemplate, line},
        [](FillInput in) {
          try {
            report::FillFieldInPlace(in.templ, in.line);
          } catch (const std::bad_alloc&) {
          }
          return std::move(in.templ);
        },
        [&](const Outcome<std::string>& outcome) { ExpectOneOf(outcome, steps); });
  }
}

const std::string kTable =
    "{\\rtlch\\f0 \\fs20 #TABLEItems#}\\par \\trowd \\lastrow \\ltrrow\\cellx2000{\\rtlch\\f0 #ITEM1#\\cell}"
    "{\\rtlch\\f0 #ITEM2#\\cell}\\row {\\rtlch\\f0 \\fs20 #ItemsTABLE#}\\par ";
const std::vector<std::string> kRows = {"ITEM:Bolt with a long name,10", "ITEM:Nut with a long name,20",
                                        "ITEM:\"Washer, with a comma\",30"};

// The texts table expansion passes through: one more per pass, each pass expanding the
// first marked stretch after the rows of the pass before.
std::vector<std::string> TableSteps(const std::string& templ, const std::string& name,
                                    const std::vector<std::string>& rows) {
  std::vector<std::string> steps{templ};
  for (size_t searched_from = 0;;) {
    const report::TableLayout layout = report::FindTableLayout(steps.back().substr(searched_from), name);
    if (layout.step != report::TableLayoutStep::kFound) return steps;
    std::string rows_text;
    for (const std::string& row : rows) rows_text += "\r\n" + report::FillField(layout.row_template, row);
    const size_t region_at = searched_from + static_cast<size_t>(layout.region_start) - 1;
    steps.push_back(std::string(steps.back()).replace(region_at, layout.region.size(), rows_text));
    searched_from = region_at + rows_text.size();
  }
}

struct TableInput {
  std::string templ;
  std::vector<std::string_view> rows;
};

TEST(ExhaustedMemory, ExpandTableStopsAfterTheLastWholePass) {
  // The second table takes a pass of its own: a pass gives up whole or not at all, and the
  // text stands after the last pass that finished.
  const std::string one = "{\\rtf1 " + kTable + "}";
  const std::string two = "{\\rtf1 " + kTable + "x " + kTable + "}";
  for (const std::string& templ : {one, two}) {
    const std::vector<std::string> steps = TableSteps(templ, "Items", kRows);
    ASSERT_GE(steps.size(), 2u);
    ForEveryFailure(
        TableInput{templ, {kRows.begin(), kRows.end()}},
        [](TableInput in) { return report::ExpandTable(std::move(in.templ), "Items", in.rows); },
        [&](const Outcome<std::string>& outcome) { ExpectOneOf(outcome, steps); });
  }
}

// A scratch folder that goes away with the test.
class Folder : public testing_support::ScratchFolder {
 public:
  Folder() : ScratchFolder("vorrel-oom-") {}
};

const std::string kPicture("\x89PNG\r\n\x1a\n\0\0\0\rIHDR and some more bytes of a picture", 44);
const std::string kPictureTemplate =
    "{\\rtf1 {\\rtlch\\f0 \\fs20 #PICTURElogo#}\\par {\\rtlch\\f0 #PICTURElogo#}\\par #PICTUREother#}";

TEST(ExhaustedMemory, PictureEmbeddingIsWholeOrNotAtAll) {
  const Folder folder;
  const std::string path = folder.Put("logo.png", kPicture);
  const std::string hex = report::ReadFileAsHex(path);
  ASSERT_EQ(hex.size(), 2 * kPicture.size());
  ForEveryFailure(
      path, [](const std::string& p) { return report::ReadFileAsHex(p); },
      [&](const Outcome<std::string>& outcome) {
        ExpectOneOf(outcome, {std::string(), hex});
      });

  const std::string complete = report::EmbedPicture(kPictureTemplate, "logo", path);
  ASSERT_NE(complete, kPictureTemplate);
  ForEveryFailure(
      kPictureTemplate, [&](std::string templ) { return report::EmbedPicture(std::move(templ), "logo", path); },
      [&](const Outcome<std::string>& outcome) {
        ExpectOneOf(outcome, {kPictureTemplate, complete});
      });
}

// A data file whose every line is one step: the run may lose the effect of a failed line
// and nothing else. With persistent failures every line from the failed one on may be lost,
// but need not be: a line that needs no memory (a fill in place) still goes through.
struct RunData {
  std::vector<std::string> lines;
  std::vector<std::string> neutral;  // each line as one that does nothing (and skips the same rows)
};

RunData MakeRunData(const std::string& picture_path) {
  RunData data;
  auto add = [&](const std::string& line, const std::string& neutral) {
    data.lines.push_back(line);
    data.neutral.push_back(neutral);
  };
  add("NAME:John Smith the Third", "#");
  add("# a comment line, long enough to be kept apart", "#");
  add("TABLE: Items :2", "TABLE:NoSuchTable:2");
  add(kRows[0], kRows[0]);
  add(kRows[1], kRows[1]);
  add("PICTURE:logo:" + picture_path, "#");
  add("CITY:Somewhere far away from here", "#");
  add("ITEM1:the field after the table, long", "#");
  return data;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i == 0 ? "" : "\r\n") + lines[i];
  return text;
}

const std::string kRunTemplate = "{\\rtf1 {\\rtlch\\f0 \\fs20 Dear #NAME# of #CITY#,}\\par " + kTable +
                                 "{\\rtlch\\f0 \\fs20 #PICTURElogo#}\\par #ITEM1#}";

// Every report text the run may end with: whole, or with one line lost, or with persistent
// failures any set of lines lost.
std::vector<std::string> RunOutcomes(const RunData& data, bool persistent, const std::string& templ = kRunTemplate) {
  std::vector<std::string> outcomes;
  const size_t n = data.lines.size();
  const size_t sets = persistent ? size_t{1} << n : n;
  for (size_t set = 0; set < sets; ++set) {
    std::vector<std::string> lines = data.lines;
    for (size_t i = 0; i < n; ++i) {
      if (persistent ? (set >> i & 1) != 0 : i == set) lines[i] = data.neutral[i];
    }
    outcomes.push_back(report::ApplyData(templ, Join(lines)));
  }
  outcomes.push_back(report::ApplyData(templ, Join(data.lines)));  // whole, last
  return outcomes;
}

struct RunInput {
  std::string templ;
  std::string data;
};

// Counts the lines it is shown and those that ran out of memory, allocating nothing itself.
struct LineCounter : report::WalkObserver {
  void Line(const report::WalkLine&, const report::LineRequest&, const report::LineOutcome& outcome) override {
    ++lines;
    ran_out += outcome.out_of_memory ? 1 : 0;
  }
  size_t lines = 0;
  size_t ran_out = 0;
};

// With an observer the operations gather what they did and so allocate more, at other steps:
// the walk still loses only the failed line, and the observer is shown every line.
TEST(ExhaustedMemory, TheWalkLosesOnlyTheFailedLine) {
  const Folder folder;
  const RunData data = MakeRunData(folder.Put("logo.png", kPicture));
  const std::vector<std::string> one_lost = RunOutcomes(data, false);
  const std::vector<std::string> rest_lost = RunOutcomes(data, true);
  // The walk's first allocation is the room for one line, the only one it lets through.
  const std::string data_text = Join(data.lines);
  constexpr uint64_t kRoomForALine = 1;
  const size_t steps = data.lines.size() - 2;  // the table line takes its two rows
  for (const bool observed : {false, true}) {
    SCOPED_TRACE(observed ? "observed" : "not observed");
    LineCounter counter;
    ForEveryFailure(
        RunInput{kRunTemplate, data_text},
        [&](RunInput in) {
          counter = LineCounter();
          try {
            return report::ApplyData(std::move(in.templ), std::move(in.data), observed ? &counter : nullptr);
          } catch (const std::bad_alloc&) {
            return std::string("(no lines)");  // allowed only for the room for one line
          }
        },
        [&](const Outcome<std::string>& outcome) {
          if (outcome.result == "(no lines)") {
            EXPECT_LE(outcome.k, kRoomForALine) << "std::bad_alloc escaped a line of the walk";
            return;
          }
          ExpectOneOf(outcome, outcome.persistent ? rest_lost : one_lost);
          if (observed) {
            EXPECT_EQ(counter.lines, steps);
            if (!outcome.persistent) {
              EXPECT_LE(counter.ran_out, 1u);
            }
          }
        });
  }
}

// A read or a write that runs out of memory says so, whichever allocation fails.
TEST(ExhaustedMemory, AFileThatRanOutOfMemorySaysSo) {
  const Folder folder;
  const std::string name = folder.Put("template.rtf", kRunTemplate);
  for (uint64_t k = 1;; ++k) {
    std::string content;
    bool read = false;
    {
      const fault::ScopedFailure failure(k);
      read = report::ReadExistingFile(name, content);
    }
    if (read) break;
    EXPECT_EQ(report::FailureReason(), "there is not enough memory") << k;
  }
  const std::string report = folder.Name("report.rtf");
  for (uint64_t k = 1;; ++k) {
    bool written = false;
    {
      const fault::ScopedFailure failure(k);
      written = report::WriteWholeFile(report, "new");
    }
    if (written) break;
    EXPECT_EQ(report::FailureReason(), "there is not enough memory") << k;
  }
}

// Field lines one after another are filled through one index of the text: a failure in it, or
// in writing the text back, goes on flat from the last line completed, so again only the failed
// line may be lost (with persistent failures, any from it on).
TEST(ExhaustedMemory, FieldLinesThroughTheIndexLoseOnlyTheFailedLine) {
  RunData data;
  for (const std::string line : {"A:x#B#", "B:yy", "# a comment between", "C:#C##C#", "C:z", "A:late", "D:a value"}) {
    data.lines.push_back(line);
    data.neutral.push_back("#");
  }
  const std::string templ = "{\\rtf1 #A# and #A#, #C# #D##D#}";
  const std::vector<std::string> one_lost = RunOutcomes(data, false, templ);
  const std::vector<std::string> rest_lost = RunOutcomes(data, true, templ);
  const std::string data_text = Join(data.lines);
  constexpr uint64_t kRoomForALine = 1;
  ForEveryFailure(
      RunInput{templ, data_text},
      [](RunInput in) {
        try {
          return report::ApplyData(std::move(in.templ), std::move(in.data));
        } catch (const std::bad_alloc&) {
          return std::string("(no lines)");
        }
      },
      [&](const Outcome<std::string>& outcome) {
        if (outcome.result == "(no lines)") {
          EXPECT_LE(outcome.k, kRoomForALine) << "std::bad_alloc escaped a line of the walk";
          return;
        }
        ExpectOneOf(outcome, outcome.persistent ? rest_lost : one_lost);
      });
}

TEST(ExhaustedMemory, TheWholeRunWritesACompleteReportOrLeavesTheOldOne) {
  const Folder folder;
  const RunData data = MakeRunData(folder.Name("logo.png"));
  folder.Put("logo.png", kPicture);
  const std::string old_report = "the old report, every byte of it";
  std::vector<std::string> reports{old_report};
  for (const bool persistent : {false, true}) {
    for (const std::string& text : RunOutcomes(data, persistent)) reports.push_back(text + report::ClosingBraces(text));
  }
  const std::vector<std::string> arguments = {folder.Put("data.txt", Join(data.lines)),
                                              folder.Put("template.rtf", kRunTemplate), folder.Name("report.rtf")};
  const std::set<std::string> entries = {"data.txt", "logo.png", "report.rtf", "template.rtf"};
  bool written = false;
  bool kept = false;
  ForEveryFailure(
      arguments, [](const std::vector<std::string>& args) { return report::RunReport(args); },
      [&](const Outcome<int>& outcome) {
        ASSERT_TRUE(outcome.result.has_value());
        EXPECT_EQ(*outcome.result, 0);
        EXPECT_EQ(folder.Names(), entries) << "a file was left behind or lost";
        const std::string found = folder.Get("report.rtf");
        EXPECT_NE(std::find(reports.begin(), reports.end(), found), reports.end()) << "damaged report: " << found;
        (found == old_report ? kept : written) = true;
      },
      [&] { folder.Put("report.rtf", old_report); });
  EXPECT_TRUE(written && kept) << "the failures never reached both the reading and the writing";
}

}  // namespace
