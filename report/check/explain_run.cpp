// The simulated run: vorrel's walk over the data lines, each line's outcome put into words.
#include "report/check/explain_run.h"

#include <algorithm>
#include <vector>

#include "report/check/explain_layout.h"
#include "report/check/template_markers.h"
#include "report/check/wording.h"
#include "report/driver.h"
#include "report/file_access.h"
#include "report/fill_field.h"
#include "report/rtf_balance.h"
#include "report/rules/markers.h"
#include "report/rules/picture_cut.h"
#include "report/rules/table_layout.h"
#include "toolkit/fields.h"

namespace report::check {
namespace {

// The eight bytes that DescribePicture expects at the start of a PNG file. "P" is no hex digit, so
// the \x89 escape ends before it, and with no zero byte inside, the string_view holds all eight.
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1A\n";
constexpr std::string_view kCommentHint = " (a comment is \"#\" alone or begins with \"#:\")";

// The word stored in LineCheck::kind. The switch has no default, so a new LineKind needs a case
// here or it comes out as an empty string.
std::string KindName(LineKind kind) {
  switch (kind) {
    case LineKind::kEmpty:
      return "empty";
    case LineKind::kComment:
      return "comment";
    case LineKind::kTable:
      return "table";
    case LineKind::kPicture:
      return "picture";
    case LineKind::kField:
      return "field";
  }
  return "";
}

// Meant for lines handled as fields: one that begins with "#" may have been intended as a comment,
// so its remark tells how a comment is written. Other lines get an empty string, which can be
// appended without a test.
std::string CommentHint(std::string_view line) { return line.starts_with("#") ? std::string(kCommentHint) : ""; }

// Words the fills that ApplyLine recorded, without searching the report again. There are three
// cases: no marker was tried, markers were tried but none stood in the report, or at least one was
// filled. Only the second is a problem; markers missing beside filled ones are a plain remark.
void DescribeField(std::string_view line, const LineOutcome& outcome, const std::vector<SplitMarker>& split,
                   LineCheck& check) {
  for (const MarkerFill& fill : outcome.fills) check.fills.push_back({fill.marker, fill.count});
  if (outcome.fills.empty()) {
    const std::string why = line.find(':') == std::string_view::npos ? "no \":\", so no value" : "no value";
    check.remarks.push_back({false, why + ": does nothing" + CommentHint(line)});
    return;
  }
  std::vector<std::string> filled, missing;
  for (const MarkerFill& fill : outcome.fills) {
    if (fill.count > 0) {
      filled.push_back(fill.marker + (fill.count == 1 ? " once" : " " + Counted(fill.count, "time")));
    } else {
      missing.push_back(fill.marker);
    }
  }
  if (filled.empty()) {
    // With one missing marker this reads "fills nothing: no ..." and with two or more "fills
    // nothing: none of ...". missing can't be empty here, since fills has entries and none of them
    // counted above 0.
    std::string remark = "fills nothing: " + std::string(missing.size() == 1 ? "no " : "none of ") + ListOf(missing) +
                         " in the report at this point" + CommentHint(line);
    // Spaces around the key are part of the marker's name, so a stray one is enough to make the
    // marker unfindable. The key is quoted to make it visible.
    const std::string key = toolkit::ParseField(line, ":", 1);
    if (key != toolkit::TrimSpaces(key)) remark += " (the spaces in the key " + Quote(key) + " count)";
    // split holds the template's split markers, each under the text the reader sees. A missing
    // marker with the same text is therefore in the template after all, just not in one piece.
    const bool is_split = std::any_of(split.begin(), split.end(), [&missing](const SplitMarker& marker) {
      return std::find(missing.begin(), missing.end(), marker.text) != missing.end();
    });
    if (is_split) remark += " (the template holds it split: see Split markers)";
    check.remarks.push_back({true, remark});
    return;
  }
  check.remarks.push_back({false, "filled " + ListOf(filled)});
  if (!missing.empty()) check.remarks.push_back({false, "not in the report at this point: " + ListOf(missing)});
}

// Explains a table line on before, the report as it stood when the line was reached, because
// ApplyLine has already changed the current text. The tests run from the line itself to the layout
// to the rows, and the first that fails ends the explanation, so a line with several faults is
// told only the first.
void DescribeTable(std::string_view before, const std::vector<std::string_view>& lines, size_t index,
                   const LineOutcome& outcome, LineCheck& check) {
  const std::string_view line = lines[index];
  if (outcome.row_count == 0) {
    check.remarks.push_back({true, "the row count " + Quote(toolkit::ParseField(line, ":", 3)) +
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
  // Set from here on, so a table that is not expanded or is removed still has its TableRun, while
  // a line that does nothing has none.
  check.table = TableRun{outcome.name, outcome.row_count, outcome.rows, outcome.passes};
  const TableLayout layout = FindTableLayout(before, outcome.name);
  if (layout.step != TableLayoutStep::kFound) {
    check.remarks.push_back({true, "table " + outcome.name + " not expanded: " + FailedStep(layout, outcome.name)});
    return;
  }
  // Tested before rows == 0: a negative count takes no rows either, and would otherwise be
  // explained as a table line at the end of the data.
  if (outcome.row_count < 0) {
    check.remarks.push_back(
        {true, "table " + outcome.name + ": the row count is negative, so the table is removed and no rows are taken"});
    return;
  }
  if (outcome.rows == 0) {
    check.remarks.push_back(
        {true, "table " + outcome.name + ": the table line is the last line, so the table is removed"});
    return;
  }
  const size_t first = index + 2;  // 1-based line of the first row
  check.remarks.push_back({false, "table " + outcome.name + ": " + Counted(outcome.rows, "row") + " (lines " +
                                      std::to_string(first) + " to " + std::to_string(first + outcome.rows - 1) +
                                      ") in " + Counted(outcome.passes, "pass")});
  if (outcome.row_count > outcome.rows) {
    // True when the rows taken reach the end of the data and the last line is empty. Example:
    // index 2 and 3 rows in 6 lines gives 2 + 3 + 1 == 6, so that empty line was counted as a row.
    const bool empty_last = index + outcome.rows + 1 == lines.size() && lines.back().empty();
    check.remarks.push_back({true, "the line asks for " + Counted(outcome.row_count, "row") + " but only " +
                                       std::to_string(outcome.rows) + " lines follow: all of them are taken" +
                                       (empty_last ? ", the empty last line included" : "")});
  }
  // Each row is asked what it fills in one copy of the row template.
  for (int32_t r = 0; r < outcome.rows; ++r) {
    const std::string_view row = lines[index + 1 + static_cast<size_t>(r)];
    std::vector<MarkerFill> fills;
    // layout is const, so each row is tried against the same unfilled row template and one row's
    // values can't hide the markers from the next.
    FillField(layout.row_template, row, &fills);
    const bool fills_something =
        std::any_of(fills.begin(), fills.end(), [](const MarkerFill& fill) { return fill.count > 0; });
    if (fills_something) continue;
    const std::string which = "line " + std::to_string(first + static_cast<size_t>(r)) + ", row " +
                              std::to_string(r + 1) + " of " + outcome.name + ",";
    // No entries means the row named no marker to fill; entries that all count 0 mean it named
    // markers the row template lacks.
    if (fills.empty()) {
      check.remarks.push_back({true, which + " has no value: its row stays unfilled"});
    } else {
      std::vector<std::string> markers;
      for (const MarkerFill& fill : fills) markers.push_back(fill.marker);
      check.remarks.push_back({true, which + " fills nothing: the row holds none of " + ListOf(markers)});
    }
  }
}

// Reads the picture file itself and looks for the marker's places in before, the text from before
// ApplyLine ran. An empty name leaves check.picture unset; in all other cases it is set, with
// bytes at 0 when the file is missing, unreadable or empty.
void DescribePicture(std::string_view before, const LineOutcome& outcome, LineCheck& check) {
  if (!outcome.applied) {
    check.remarks.push_back({true, "the picture name is empty: the line does nothing"});
    return;
  }
  PictureRun picture{outcome.name, outcome.path, 0, false, {}};
  std::string content;
  const std::string file_name = FileNameFromText(outcome.path);
  if (!ReadExistingFile(file_name, content)) {
    // Asked only after reading failed, to tell a file that is there but can't be opened from one
    // that is not there.
    const std::string why = FileExists(file_name)
                                ? " cannot be read (is another program holding it open?)"
                                : " is not found (a relative path is taken from the folder vorrel runs in)";
    check.remarks.push_back({true, "the picture file " + Quote(outcome.path) + why + ": the marker stays"});
  } else if (content.empty()) {
    check.remarks.push_back({true, "the picture file " + Quote(outcome.path) + " is empty: the marker stays"});
  } else {
    picture.bytes = static_cast<int64_t>(content.size());
    picture.png = content.starts_with(kPngSignature);
    const PicturePlaces places = FindPicturePlaces(before, outcome.name);
    std::string offsets;
    for (const PictureStretch& stretch : places.stretches) {
      // Stretches are 1-based and the offsets reported are 0-based: a stretch whose first is 101
      // is told as byte 100.
      picture.offsets.push_back(stretch.first - 1);
      offsets += (offsets.empty() ? "" : ", ") + std::to_string(stretch.first - 1);
    }
    const std::string marker = PictureMarker(outcome.name);
    if (places.stretches.empty()) {
      check.remarks.push_back({true, "picture " + outcome.name + ": no " + marker +
                                         " that can take a picture in the report at this point: nothing embedded"});
    } else {
      check.remarks.push_back({false, "picture " + outcome.name + " from " + Quote(outcome.path) + ": " +
                                          Counted(picture.bytes, "byte") + (picture.png ? " of PNG" : "") +
                                          ", embedded at " +
                                          Counted(static_cast<int64_t>(places.stretches.size()), "place") + " (byte " +
                                          offsets + " of the report at this point)"});
    }
    // Told whether or not a place was found, so this remark can follow either of the two above.
    // substr stops at the end of a file shorter than 8 bytes.
    if (!picture.png) {
      check.remarks.push_back({true, Quote(outcome.path) + " is not a PNG file (it begins with " +
                                         Quote(std::string_view(content).substr(0, 8)) +
                                         "): the report marks the picture as PNG, so word processors show nothing"});
    }
  }
  check.picture = std::move(picture);
}

// Remarks on the report the run ends with.
void DescribeReport(std::string_view report, RunCheck& run) {
  // Expects the text after the last data line, and run.code_page and run.utf8_lines already filled
  // in, as the closing remarks read both.
  const Places places(report);
  run.unfilled = FindMarkers(report, places);
  std::vector<std::string> seen;
  for (const FoundMarker& marker : run.unfilled) {
    // One remark for each marker text, given at its first place with the number of times it
    // stands. Example: three copies give "3 times, first at ...", a single one "at ...".
    if (std::find(seen.begin(), seen.end(), marker.text) != seen.end()) continue;
    seen.push_back(marker.text);
    const auto times = std::count_if(run.unfilled.begin(), run.unfilled.end(),
                                     [&marker](const FoundMarker& other) { return other.text == marker.text; });
    const std::string where = times == 1 ? "at " : Counted(times, "time") + ", first at ";
    run.remarks.push_back({true, marker.text + " is left unfilled in the report (" + where + Where(marker.at) + ")"});
  }
  // A split marker stays in the report as the reader sees it, unfilled.
  for (const SplitMarker& marker : FindSplitMarkers(report, places)) {
    // Added to seen so that the "no marker is left unfilled" remark below is held back when only
    // split markers remain. Unlike whole markers, split ones get a remark for each place, since
    // each is broken at its own spot.
    seen.push_back(marker.text);
    run.remarks.push_back({true, marker.text + " is left unfilled in the report: it is split there (at " +
                                     Where(marker.at) + "), so no line can fill it"});
  }
  if (seen.empty()) run.remarks.push_back({false, "no marker is left unfilled in the report"});

  if (!report.starts_with("{\\rtf")) {
    run.remarks.push_back({false, "the template does not begin with \"{\\rtf\": vorrel writes the report as it is"});
  } else {
    // Above 0 is the number of groups never closed, below 0 the number of closings too many, hence
    // the sign change in that remark. Text that doesn't begin as RTF never gets here and keeps the
    // field's initial value.
    run.open_groups = OpenRtfGroups(report);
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
  // An empty optional compares unequal to 65001, so a template without a code page goes on to the
  // next test. When some lines did look like UTF-8, nothing is added here, because those lines
  // carry their own remarks.
  if (run.code_page == 65001) {
    run.remarks.push_back({false, "the template is in UTF-8 (code page 65001)"});
  } else if (run.utf8_lines.empty()) {
    run.remarks.push_back({false, "the template names " + code_page + "; no line looks like UTF-8"});
  }
}

}  // namespace

// The number after the first "\ansicpg" in the template, or nothing when the word is absent or no
// digit follows it. Example: "\ansicpg1258" gives 1258.
std::optional<int32_t> CodePage(std::string_view templ) {
  constexpr std::string_view kWord = "\\ansicpg";
  const size_t at = templ.find(kWord);
  if (at == std::string_view::npos) return std::nullopt;
  int32_t code_page = 0;
  size_t i = at + kWord.size();
  // The limit on code_page prevents overflow: a digit is added only to a value below 1,000,000, so
  // the result is at most 9,999,999. Example: "\ansicpg12345678" stops at 1234567.
  for (; i < templ.size() && templ[i] >= '0' && templ[i] <= '9' && code_page < 1'000'000; ++i) {
    code_page = code_page * 10 + (templ[i] - '0');
  }
  if (i == at + kWord.size()) return std::nullopt;
  return code_page;
}

// True when the text has at least one byte from 128 up and all such bytes form UTF-8 sequences by
// their lead byte and number of following bytes. Plain ASCII gives false, since it reads the same
// in either encoding and calls for no remark.
bool LooksLikeUtf8(std::string_view text) {
  bool any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) continue;
    any = true;
    // The number of bytes that must follow this lead byte. 0 marks a byte that can't begin a
    // sequence: a continuation byte, 0xC0, 0xC1 or anything above 0xF4.
    const size_t more = lead >= 0xC2 && lead <= 0xDF   ? 1
                        : lead >= 0xE0 && lead <= 0xEF ? 2
                        : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                       : 0;
    // A sequence cut off by the end of the text counts as not UTF-8. Example: "caf\xE9" has its
    // lead at 3 and needs two more bytes, and 3 + 2 >= 4.
    if (more == 0 || i + more >= text.size()) return false;
    for (size_t k = 1; k <= more; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    // Skips the following bytes; the loop's own step then passes the lead byte.
    i += more;
  }
  return any;
}

// Applies the data lines in order to one working copy of the template, as a real run would, and
// explains each from its outcome. The order matters: a line sees only the markers that the lines
// before it left or brought in with their values. split must come from the same template, as
// DescribeField uses it to explain markers not found.
RunCheck CheckRun(std::string_view templ, std::string_view data, const std::vector<SplitMarker>& split) {
  RunCheck run;
  run.code_page = CodePage(templ);
  const std::vector<std::string_view> lines = DataLines(data);
  std::string text(templ);
  for (size_t index = 0; index < lines.size(); ++index) {
    // Tables and pictures are explained on the text they were handed.
    const LineKind kind = KindOf(lines[index]);
    // Has to be taken before ApplyLine changes text. Only tables and pictures need it, so field
    // lines are spared a copy of the whole report.
    const std::string before = kind == LineKind::kTable || kind == LineKind::kPicture ? text : std::string();
    const LineOutcome outcome = ApplyLine(text, lines, index, true);
    LineCheck check;
    check.line = static_cast<int32_t>(index + 1);
    check.text = lines[index];
    check.kind = KindName(outcome.kind);
    check.applied = outcome.applied;
    switch (outcome.kind) {
      case LineKind::kEmpty:
        check.remarks.push_back({false, check.text.empty() ? "empty line: ignored" : "begins with \":\": ignored"});
        break;
      case LineKind::kComment:
        check.remarks.push_back({false, "comment"});
        break;
      case LineKind::kTable:
        DescribeTable(before, lines, index, outcome, check);
        break;
      case LineKind::kPicture:
        DescribePicture(before, outcome, check);
        break;
      case LineKind::kField:
        DescribeField(lines[index], outcome, split, check);
        break;
    }
    // The line and its rows go into the report as they are, in the template's code page.
    if (run.code_page != 65001 && outcome.kind != LineKind::kComment) {
      // With no rows this covers just the line itself; for a table it also covers the rows, which
      // never get a LineCheck of their own. Line numbers enter utf8_lines in ascending order, each
      // once, because rows are skipped below.
      for (size_t k = index; k <= index + static_cast<size_t>(outcome.rows); ++k) {
        if (!LooksLikeUtf8(lines[k])) continue;
        run.utf8_lines.push_back(static_cast<int32_t>(k + 1));
        const std::string which = k == index ? "the line" : "line " + std::to_string(k + 1) + ", a row,";
        check.remarks.push_back({true, which + " looks like UTF-8, but the template's code page is " +
                                           (run.code_page ? std::to_string(*run.code_page) : "not named") +
                                           ": save the data file in that code page"});
      }
    }
    run.lines.push_back(std::move(check));
    // Passes over the rows the table took, so they are not run again as lines. Example: a table at
    // index 2 with 4 rows moves index to 6, and the loop goes on at 7.
    index += static_cast<size_t>(outcome.rows);
  }
  // Comes last because it describes the finished report and relies on the UTF-8 lines gathered in
  // the loop.
  DescribeReport(text, run);
  return run;
}

}  // namespace report::check
