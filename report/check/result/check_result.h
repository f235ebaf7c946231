// The result model: what vorrel-check found in a template and, with a data file, in the simulated
// run, and what its repair changed. Diagnosis and repair make it; output only reads it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/check/result/marker_list.h"
#include "report/check/result/picture_list.h"
#include "report/check/result/place.h"
#include "report/check/result/remark.h"
#include "report/check/result/split_markers.h"
#include "report/check/result/table_list.h"
#include "report/rules/data_lines.h"
#include "report/rules/markers.h"
#include "report/rules/table_layout.h"
#include "toolkit/windows_code_pages.h"

namespace report::check {

// A table's or a picture's remarks in full, in the order a reader meets them. Example: a table
// found with a one-byte row template has "expanded: the text from ..." and "row template (1 byte):
// ..." first.
std::vector<Remark> RemarksOf(const TableCheck& table);
std::vector<Remark> RemarksOf(const PictureList& pictures, const PictureCheck& picture);

struct TableRun {
  std::string name;
  int32_t row_count = 0;  // as read and rounded
  int32_t rows = 0;       // lines taken as rows
  int32_t passes = 0;
};

struct PictureRun {
  std::string name;
  std::string path;
  int64_t bytes = 0;  // the file's size; 0 when missing or empty
  bool png = false;
  std::vector<int64_t> offsets;  // where pictures went, in the report text of that moment
};

// What one data line did in the simulated run, or, in a long data file, a run of lines one
// after another that did the same (same kind, fills and remarks).
struct LineCheck {
  int32_t line = 0;  // 1-based line of the data file
  int32_t last = 0;  // the last line of a run of lines that did the same; line when alone
  std::string text;  // the (first) line
  LineKind kind = LineKind::kEmpty;
  bool applied = false;
  std::vector<MarkerFill> fills;
  std::optional<TableRun> table;
  std::optional<PictureRun> picture;
  std::vector<Remark> remarks;
};

// What a long run leaves out of its lists: they are capped so that what is kept and printed
// stays small, whatever the size of the data file and of the report.
struct NotListed {
  int64_t first = 0;     // the first data line not listed; 0 when every line is
  int64_t lines = 0;     // data lines from there to the end
  int64_t entries = 0;   // how many entries (lines, or runs of lines that did the same) they make
  int64_t problems = 0;  // the remarks among those entries that need attention
};

struct RunCheck {
  std::vector<LineCheck> lines;
  NotListed not_listed;
  std::vector<FoundMarker> unfilled;  // positions in the report text
  int64_t unfilled_not_listed = 0;    // unfilled markers after the last one listed
  int64_t open_groups = 0;            // before vorrel closes them
  std::optional<int32_t> code_page;   // the template's \ansicpg
  std::vector<int32_t> utf8_lines;
  int64_t utf8_lines_not_listed = 0;
  std::vector<Remark> remarks;
};

// How the conversion of a word processor's document to RTF ended.
enum class ConversionEnd {
  kConverted,    // rtf holds the RTF
  kNoConverter,  // no soffice was found
  kTimedOut,     // it ran past the time limit and was ended
  kFailed,       // it did not start, or wrote no file that begins with "{\rtf"
};

// The characters of a single-byte code page's bytes 128 to 255 (0 where it has none).
using UpperHalf = toolkit::CodePageHighHalf;

struct CheckResult {
  std::string template_name;
  // How the template's bytes from 128 up read: its code page's characters ("\ansicpg", 1252
  // without one); null where that is no single-byte code page. The text shows names and values
  // with them.
  const UpperHalf* upper_half = nullptr;
  std::optional<std::string> data_name;
  std::vector<Remark> remarks;  // about the files as a whole
  MarkerList markers;
  SplitMarkerList split_markers;
  TableList tables;
  PictureList pictures;
  std::optional<RunCheck> run;
};

// One line of the repair's account: a place in the template as given, and what happened there.
struct FixNote {
  Place at;
  std::string text;
};

struct FixResult {
  std::string template_name;
  std::string fixed_name;
  std::string fixed;             // the repaired template's text
  std::vector<FixNote> changes;  // what was changed, in file order of each step
  std::vector<FixNote> left;     // what needs fixing but was left as it stands, and why
  CheckResult check;             // the repaired template checked, as vorrel-check FIXED checks it
};

// One problem of a result, in the order a reader meets them: a remark that is a problem, with
// the part of the result it is about ("", "table Items: ", "picture logo: ", "line 3: "), or a
// split marker (each one a problem).
struct Problem {
  std::string about;
  std::optional<Remark> remark;
  std::optional<SplitMarker> split;  // when there is no remark
};

// Every problem the result lists; those of the run's lines that are not listed are only
// counted (NotListed).
std::vector<Problem> Problems(const CheckResult& result);

// How many problems the result holds, listed or not; 0 means nothing needs attention.
int32_t ProblemCount(const CheckResult& result);

// How many of the remarks are problems.
int32_t ProblemCount(const std::vector<Remark>& remarks);

// True when the repaired template still has a problem, or something was left as it stands.
bool NeedsAttention(const FixResult& result);

}  // namespace report::check
