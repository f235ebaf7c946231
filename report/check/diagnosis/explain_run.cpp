// The simulated run: vorrel's walk over the data lines, each line's outcome put into words.
#include "report/check/diagnosis/explain_run.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "report/check/diagnosis/explain_layout.h"
#include "report/check/diagnosis/template_markers.h"
#include "report/check/reading/code_page.h"
#include "report/check/result/wording.h"
#include "report/driver.h"
#include "report/file_access.h"
#include "report/fill_field.h"
#include "report/rtf_balance.h"
#include "report/rules/markers.h"
#include "report/rules/picture_cut.h"
#include "report/rules/rtf_lexer.h"
#include "report/rules/table_layout.h"
#include "toolkit/digits.h"
#include "toolkit/fields.h"

namespace report::check {
namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1A\n";
constexpr std::string_view kCommentHint = " (a comment is \"#\" alone or begins with \"#:\")";
constexpr std::string_view kGivenUp = "memory ran out, or the report would pass 2,147,483,647 bytes";

// The caps on what a run lists, so that a huge data file or report is summed up in bounded
// memory (docs/vorrel-check.md names them). A data file of more lines than kListedLines has
// its lines that did the same, one after another, listed as one entry.
constexpr size_t kListedLines = 1000;     // line entries
constexpr size_t kListedRows = 20;        // rows of one table line that fill nothing
constexpr size_t kListedUnfilled = 1000;  // unfilled markers
constexpr size_t kListedUtf8 = 1000;      // data lines that look like UTF-8
constexpr size_t kNamedUnfilled = 100;    // unfilled markers named in the report's remarks

std::string CommentHint(std::string_view line) { return line.starts_with("#") ? std::string(kCommentHint) : ""; }

// What the data file's own rules do to a value that fills: a second ":" ends it (the problem
// names the escape that keeps the character, which the report shows as the character itself),
// and a single value's quotes stay.
void DescribeValue(const LineRequest& request, const LineOutcome& outcome, LineCheck& check) {
  // The text cut off would have gone to the last marker; where that marker is not there, the
  // line's remarks say so. A value that runs over a bare LF ends at the ":" of what its author
  // sees as the next line: the line ends say that already.
  if (!request.cut.empty() && outcome.fills.back().count > 0 && request.value.find('\n') == std::string_view::npos) {
    check.remarks.push_back({true, "the value ends at the line's second \":\", so " + Quote(request.cut, 30) +
                                       " after it is lost to " + outcome.fills.back().marker +
                                       ": write a \":\" inside a value as \\'3a, which the report shows as \":\""});
  }
  const std::string value = toolkit::TrimSpaces(request.value);
  if (outcome.fills.size() == 1 && outcome.fills[0].count > 0 && value.size() >= 2 && value.starts_with('"') &&
      value.ends_with('"')) {
    check.remarks.push_back({false, "the double quotes around the value stay: " + outcome.fills[0].marker + " gets " +
                                        Quote(request.value, 30) + " with them"});
  }
}

void DescribeField(std::string_view line, const LineRequest& request, const LineOutcome& outcome,
                   const std::vector<std::string>& split, const std::vector<std::string>& plain_keys,
                   LineCheck& check) {
  check.fills = outcome.fills;
  const auto given_up =
      std::find_if(outcome.fills.begin(), outcome.fills.end(), [](const MarkerFill& fill) { return !fill.done; });
  if (given_up != outcome.fills.end()) {
    check.remarks.push_back({true, "given up at " + given_up->marker + ": " + std::string(kGivenUp) +
                                       ", so vorrel fills no more of this line"});
  }
  if (outcome.fills.empty()) {
    const std::string why = line.find(':') == std::string_view::npos ? "no \":\", so no value" : "no value";
    check.remarks.push_back({false, why + ": does nothing" + CommentHint(line)});
    return;
  }
  std::vector<std::string> filled, missing;
  for (const MarkerFill& fill : outcome.fills) {
    if (!fill.done) continue;
    if (fill.count > 0) {
      filled.push_back(fill.marker + (fill.count == 1 ? " once" : " " + Counted(fill.count, "time")));
    } else {
      missing.push_back(fill.marker);
    }
  }
  if (filled.empty() && missing.empty()) return;  // the line was given up at its first marker
  DescribeValue(request, outcome, check);
  const std::string plain = FieldMarker(request.key);
  if (filled.empty() && missing.size() > 1 &&
      std::find(plain_keys.begin(), plain_keys.end(), request.key) != plain_keys.end()) {
    check.remarks.push_back({true, "the value's \",\" makes it a list of " +
                                       Counted(static_cast<int64_t>(missing.size()), "item") + " for " +
                                       ListOf(missing) + ", but the template has only " + plain +
                                       ", which gets nothing: write a \",\" inside a value as \\'2c, which the "
                                       "report shows as \",\""});
    return;
  }
  if (filled.empty()) {
    std::string remark = "fills nothing: " + std::string(missing.size() == 1 ? "no " : "none of ") + ListOf(missing) +
                         " in the report at this point" + CommentHint(line);
    const std::string_view key = request.key;
    if (key != toolkit::TrimSpaces(key)) remark += " (the spaces in the key " + Quote(key) + " count)";
    const bool is_split = std::any_of(split.begin(), split.end(), [&missing](const std::string& marker) {
      return std::find(missing.begin(), missing.end(), marker) != missing.end();
    });
    if (is_split) remark += " (the template holds it split: see Split markers)";
    check.remarks.push_back({true, remark});
    return;
  }
  check.remarks.push_back({false, "filled " + ListOf(filled)});
  if (!missing.empty()) check.remarks.push_back({false, "not in the report at this point: " + ListOf(missing)});
}

// The layout is what the search found in the text the line was handed.
void DescribeTable(const WalkLine& at, const LineRequest& request, const LineOutcome& outcome, LineCheck& check) {
  const TableLayout& layout = outcome.table.layout;
  if (request.row_count == 0) {
    check.remarks.push_back({true, "the row count " + Quote(request.count) +
                                       " is 0 or not a number: the line does nothing, and the lines after it are "
                                       "handled as lines of their own"});
    return;
  }
  if (!outcome.applied) {
    check.remarks.push_back({true,
                             "the table name is empty: the line does nothing, and the lines after it are "
                             "handled as lines of their own"});
    return;
  }
  check.table = TableRun{request.name, request.row_count, request.rows, outcome.table.passes};
  if (layout.step != TableLayoutStep::kFound) {
    check.remarks.push_back({true, "table " + request.name + " not expanded: " + FailedStep(layout, request.name)});
    return;
  }
  if (request.row_count < 0) {
    check.remarks.push_back(
        {true, "table " + request.name + ": the row count is negative, so the table is removed and no rows are taken"});
    return;
  }
  if (request.rows == 0) {
    check.remarks.push_back(
        {true, "table " + request.name + ": the table line is the last line, so the table is removed"});
    return;
  }
  const size_t first = at.index + 2;  // 1-based line of the first row
  if (outcome.table.gave_up) {
    check.remarks.push_back({true, "table " + request.name + ": a pass was given up (" + std::string(kGivenUp) +
                                       "), after " + Counted(outcome.table.passes, "pass") + " that vorrel keeps"});
  } else {
    check.remarks.push_back({false, "table " + request.name + ": " + Counted(request.rows, "row") + " (lines " +
                                        std::to_string(first) + " to " + std::to_string(first + request.rows - 1) +
                                        ") in " + Counted(outcome.table.passes, "pass")});
  }
  if (request.row_count > request.rows) {
    // All the lines after it are taken: the data text's last line is the last row.
    const bool empty_last = at.index + request.rows + 1 == at.count && at.lines.back().empty();
    check.remarks.push_back({true, "the line asks for " + Counted(request.row_count, "row") + " but only " +
                                       std::to_string(request.rows) + " lines follow: all of them are taken" +
                                       (empty_last ? ", the empty last line included" : "")});
  }
  // Each row is asked what it fills in one copy of the row template; the first few that fill
  // nothing are named, the rest counted.
  size_t unfilled_rows = 0;
  for (int32_t r = 0; r < request.rows; ++r) {
    const std::string_view row = at.lines[1 + static_cast<size_t>(r)];
    std::vector<MarkerFill> fills;
    FillField(layout.row_template, row, &fills);
    const bool fills_something =
        std::any_of(fills.begin(), fills.end(), [](const MarkerFill& fill) { return fill.count > 0; });
    if (fills_something || ++unfilled_rows > kListedRows) continue;
    const std::string which = "line " + std::to_string(first + static_cast<size_t>(r)) + ", row " +
                              std::to_string(r + 1) + " of " + request.name + ",";
    if (fills.empty()) {
      check.remarks.push_back({true, which + " has no value: its row stays unfilled"});
    } else {
      std::vector<std::string> markers;
      for (const MarkerFill& fill : fills) markers.push_back(fill.marker);
      check.remarks.push_back({true, which + " fills nothing: the row holds none of " + ListOf(markers)});
    }
  }
  if (unfilled_rows > kListedRows) {
    check.remarks.push_back({true, Counted(static_cast<int64_t>(unfilled_rows - kListedRows), "more row") + " of " +
                                       request.name + " fill nothing either (not listed)"});
  }
}

// The places are where the picture would go in the text the line was handed; the file was
// read by the embedding, for its size and first bytes.
void DescribePicture(const LineRequest& request, const LineOutcome& outcome, LineCheck& check) {
  if (!outcome.applied) {
    check.remarks.push_back({true, "the picture name is empty: the line does nothing"});
    return;
  }
  const PictureSeen& seen = outcome.picture;
  PictureRun picture{request.name, request.path, 0, false, {}};
  if (!seen.read) {
    const std::string file_name = FileNameFromText(request.path);
    const std::string where = FileExists(file_name) || FolderExists(file_name)
                                  ? ""
                                  : "; a relative path is taken from the folder vorrel runs in";
    check.remarks.push_back({true, "the picture file " + Quote(request.path) +
                                       " cannot be read: " + WhyUnreadable(file_name) + where + ": the marker stays"});
  } else if (seen.bytes == 0) {
    check.remarks.push_back({true, "the picture file " + Quote(request.path) + " is empty: the marker stays"});
  } else {
    picture.bytes = static_cast<int64_t>(seen.bytes);
    picture.png = seen.head == kPngSignature;
    const std::string marker = PictureMarker(request.name);
    const std::string from = "picture " + request.name + " from " + Quote(request.path) + ": " +
                             Counted(picture.bytes, "byte") + (picture.png ? " of PNG" : "");
    if (seen.places.stretches.empty()) {
      check.remarks.push_back({true, "picture " + request.name + ": no " + marker +
                                         " that can take a picture in the report at this point: nothing embedded"});
    } else if (seen.filled == 0) {
      check.remarks.push_back({true, from + ", not embedded: " + std::string(kGivenUp) + "; the marker stays"});
    } else {
      std::string offsets;
      for (const PictureStretch& stretch : seen.places.stretches) {
        picture.offsets.push_back(stretch.first - 1);
        offsets += (offsets.empty() ? "" : ", ") + std::to_string(stretch.first - 1);
      }
      check.remarks.push_back({false, from + ", embedded at " +
                                          Counted(static_cast<int64_t>(seen.places.stretches.size()), "place") +
                                          " (byte " + offsets + " of the report at this point)"});
    }
    if (!picture.png) {
      check.remarks.push_back({true, Quote(request.path) + " is not a PNG file (it begins with " + Quote(seen.head) +
                                         "): the report marks the picture as PNG, so word processors show nothing"});
    }
  }
  check.picture = std::move(picture);
}

// Remarks on the report the run ends with. Its unfilled markers are counted by name, the
// first kListedUnfilled listed and the first kNamedUnfilled names remarked on.
void DescribeReport(std::string_view report, RunCheck& run) {
  const Places places(report);
  struct Unfilled {
    std::string_view text;
    int64_t times = 0;
    size_t first = 0;
  };
  std::vector<Unfilled> named;
  size_t last_named = 0;  // where the previous marker's name was found: markers come in runs
  int64_t total = 0;
  int64_t others = 0;     // occurrences of markers whose names are not remarked on
  size_t listed_end = 0;  // the end of the last marker listed
  VisitMarkerRuns(report, [&](const MarkerSpan& span, size_t run) {
    const std::string_view text = report.substr(span.first, span.last - span.first + 1);
    const auto copies = static_cast<int64_t>(run);
    const auto listed = static_cast<int64_t>(kListedUnfilled);
    if (total < listed) listed_end = span.first + static_cast<size_t>(std::min(copies, listed - total)) * text.size();
    total += copies;
    auto found = last_named < named.size() && named[last_named].text == text
                     ? named.begin() + static_cast<std::ptrdiff_t>(last_named)
                     : std::find_if(named.begin(), named.end(), [text](const Unfilled& u) { return u.text == text; });
    if (found != named.end()) {
      found->times += copies;
      last_named = static_cast<size_t>(found - named.begin());
    } else if (named.size() < kNamedUnfilled) {
      named.push_back({text, copies, span.first});
    } else {
      others += copies;
    }
    return true;
  });
  run.unfilled = FindMarkers(report.substr(0, listed_end), places);
  run.unfilled_not_listed = total - static_cast<int64_t>(run.unfilled.size());
  for (const Unfilled& marker : named) {
    const std::string where = marker.times == 1 ? "at " : Counted(marker.times, "time") + ", first at ";
    run.remarks.push_back({true, std::string(marker.text) + " is left unfilled in the report (" + where +
                                     Where(places.At(static_cast<int64_t>(marker.first))) + ")"});
  }
  if (others > 0) {
    run.remarks.push_back({true, Counted(others, "more unfilled marker") + ", of other names, " +
                                     (others == 1 ? "is" : "are") + " left in the report (not named here)"});
  }
  // A split marker stays in the report as the reader sees it, unfilled.
  size_t split = 0;
  VisitSplitMarkers(report, places, [&run, &split](const SplitMarker& marker) {
    if (++split > kNamedUnfilled) return;
    run.remarks.push_back({true, marker.text + " is left unfilled in the report: it is split there (at " +
                                     Where(marker.at) + "), so no line can fill it"});
  });
  if (split > kNamedUnfilled) {
    run.remarks.push_back({true, Counted(static_cast<int64_t>(split - kNamedUnfilled), "more split marker") +
                                     " left unfilled in the report (not named here)"});
  }
  if (named.empty() && split == 0) run.remarks.push_back({false, "no marker is left unfilled in the report"});

  if (!IsRtfText(report)) {
    run.remarks.push_back({false, "the template does not begin with \"{\\rtf\": vorrel writes the report as it is"});
  } else {
    run.open_groups = GroupBalance(report);
    if (run.open_groups > 0) {
      run.remarks.push_back({false, "the report leaves " + Counted(run.open_groups, "group") +
                                        " open; vorrel adds the missing \"}\" at its very end"});
    } else if (run.open_groups < 0) {
      run.remarks.push_back({true, "the report closes " + Counted(-run.open_groups, "group") +
                                       " more than it opens: word processors may stop reading it early"});
    } else {
      run.remarks.push_back({false, "the report's groups are balanced"});
    }
  }

  const std::string code_page = run.code_page ? "code page " + std::to_string(*run.code_page) : "no code page";
  if (run.code_page == 65001) {
    run.remarks.push_back({false, "the template is in UTF-8 (code page 65001)"});
  } else if (run.utf8_lines.empty()) {
    run.remarks.push_back({false, "the template names " + code_page + "; no line looks like UTF-8"});
  }
}

}  // namespace

bool LooksLikeUtf8(std::string_view text) {
  bool any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) continue;
    any = true;
    const size_t more = lead >= 0xC2 && lead <= 0xDF   ? 1
                        : lead >= 0xE0 && lead <= 0xEF ? 2
                        : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                       : 0;
    if (more == 0 || i + more >= text.size()) return false;
    for (size_t k = 1; k <= more; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += more;
  }
  return any;
}

namespace {

// True when two lines did the same: the same kind, fills and remarks, and no table or picture.
bool SameOutcome(const LineCheck& a, const LineCheck& b) {
  return a.kind == b.kind && a.applied == b.applied && !a.table && !b.table && !a.picture && !b.picture &&
         a.fills == b.fills && a.remarks == b.remarks;
}

// Where the entries of a run go: a line joins the entry before it when both did the same and the
// data file is summed up; else it makes an entry of its own, listed while fewer than
// kListedLines are, and after that only counted.
class RunEntries {
 public:
  RunEntries(RunCheck& run, size_t data_lines) : run_(run), summed_up_(data_lines > kListedLines) {}

  // check stands for lines_taken data lines: a table line takes its rows with it.
  void Add(LineCheck&& check, size_t lines_taken) {
    if (run_.not_listed.lines == 0) {
      if (summed_up_ && !run_.lines.empty() && SameOutcome(run_.lines.back(), check)) {
        run_.lines.back().last = check.line;
        return;
      }
      if (run_.lines.size() < kListedLines) {
        run_.lines.push_back(std::move(check));
        return;
      }
      run_.not_listed.first = check.line;
    }
    run_.not_listed.lines += static_cast<int64_t>(lines_taken);
    if (last_not_listed_ && summed_up_ && SameOutcome(*last_not_listed_, check)) return;
    ++run_.not_listed.entries;
    run_.not_listed.problems += ProblemCount(check.remarks);
    last_not_listed_ = std::move(check);
  }

 private:
  RunCheck& run_;
  bool summed_up_;
  std::optional<LineCheck> last_not_listed_;
};

// The check's view of vorrel's walk: each line's request and outcome put into words.
class RunExplainer : public WalkObserver {
 public:
  RunExplainer(RunCheck& run, const std::vector<std::string>& split, const MarkerList& markers)
      : run_(run), split_(split), plain_keys_(markers.Names({MarkerKind::kField})) {}

  void Line(const WalkLine& at, const LineRequest& request, const LineOutcome& outcome) override {
    if (!entries_) entries_.emplace(run_, at.count);
    LineCheck check;
    check.line = static_cast<int32_t>(at.index + 1);
    check.last = check.line;
    check.text = at.lines[0];
    check.kind = request.kind;
    check.applied = outcome.applied;
    if (outcome.out_of_memory) {
      check.remarks.push_back({true, "memory ran out: vorrel does nothing more with this line"});
    } else {
      switch (request.kind) {
        case LineKind::kEmpty:
          check.remarks.push_back({false, check.text.empty() ? "empty line: ignored" : "begins with \":\": ignored"});
          break;
        case LineKind::kComment:
          check.remarks.push_back({false, "comment"});
          break;
        case LineKind::kTable:
          DescribeTable(at, request, outcome, check);
          break;
        case LineKind::kPicture:
          DescribePicture(request, outcome, check);
          break;
        case LineKind::kField:
          DescribeField(at.lines[0], request, outcome, split_, plain_keys_, check);
          break;
      }
    }
    // The line and its rows go into the report as they are, in the template's code page.
    if (run_.code_page != 65001 && request.kind != LineKind::kComment) {
      for (size_t k = 0; k <= static_cast<size_t>(request.rows); ++k) {
        if (!LooksLikeUtf8(at.lines[k])) continue;
        const size_t line = at.index + k + 1;  // 1-based
        if (run_.utf8_lines.size() < kListedUtf8) {
          run_.utf8_lines.push_back(static_cast<int32_t>(line));
        } else {
          ++run_.utf8_lines_not_listed;
        }
        const std::string which = k == 0 ? "the line" : "line " + std::to_string(line) + ", a row,";
        check.remarks.push_back({true, which + " looks like UTF-8, but the template's code page is " +
                                           (run_.code_page ? std::to_string(*run_.code_page) : "not named") +
                                           ": save the data file in that code page"});
      }
    }
    entries_->Add(std::move(check), 1 + static_cast<size_t>(request.rows));
  }

 private:
  RunCheck& run_;
  const std::vector<std::string>& split_;      // the template's split markers, each once
  const std::vector<std::string> plain_keys_;  // the keys of the template's one-item markers
  std::optional<RunEntries> entries_;          // made at the first line, when the number of lines is known
};

}  // namespace

RunCheck CheckRun(std::string templ, std::string_view data, const MarkerList& markers,
                  const std::vector<std::string>& split) {
  RunCheck run;
  run.code_page = CodePage(templ);
  RunExplainer explainer(run, split, markers);
  const std::string report = ApplyData(std::move(templ), data, &explainer);
  DescribeReport(report, run);
  return run;
}

}  // namespace report::check
