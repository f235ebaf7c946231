// The run driver: checks the three names, walks the data lines and writes the report.
#include "report/driver.h"

#include <cstdint>
#include <new>
#include <utility>

#include "report/embed_picture.h"
#include "report/expand_table.h"
#include "report/file_access.h"
#include "report/fill_field.h"
#include "report/rtf_balance.h"
#include "toolkit/fields.h"
#include "toolkit/numbers.h"

namespace report {
namespace {

// Field n of a line on ":". A view, so a line's kind and a table's row count are known
// even when memory runs out, and a table line that fails still passes over its rows.
std::string_view FieldOf(std::string_view line, int32_t n) { return toolkit::FieldView(line, ":", n); }

// The row count of a table line, as read and rounded. Reading a number needs no memory.
int32_t RowCount(std::string_view line) { return toolkit::RoundToInteger(toolkit::TextToNumber(FieldOf(line, 3))); }

// A table line's name, trimmed of spaces, as a view: empty when it has none.
std::string_view TableName(std::string_view line) {
  const std::string_view name = FieldOf(line, 2);
  const size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

// How many lines after a table line are its rows, from its count and name. A count of 0
// takes none; a negative one, or one beyond 32 bits (which rounds to the lowest value),
// takes none but still removes the table; without a name the line does nothing and the
// lines after it are handled as lines of their own.
int32_t TableRows(std::span<const std::string_view> lines, size_t index, int32_t row_count) {
  if (row_count <= 0 || TableName(lines[index]).empty()) return 0;
  const auto lines_after = static_cast<int32_t>(lines.size() - index - 1);
  return toolkit::RoundToInteger(toolkit::MinOf(row_count, lines_after));
}

}  // namespace

LineRequest ReadLine(std::span<const std::string_view> lines, size_t index) {
  LineRequest request;
  const std::string_view line = lines[index];
  request.kind = KindOf(line);
  request.key = FieldOf(line, 1);
  if (request.kind == LineKind::kTable) {
    request.count = FieldOf(line, 3);
    request.row_count = RowCount(line);
    request.rows = TableRows(lines, index, request.row_count);
    request.name = std::string(TableName(line));
  } else if (request.kind == LineKind::kPicture) {
    request.name = toolkit::TrimSpaces(FieldOf(line, 2));
    // Field 4 is the rest of a path with a drive ("C" ":" "\pics\logo.png"); a path
    // without a colon stands as it is.
    request.path = std::string(FieldOf(line, 3));
    const std::string_view rest = FieldOf(line, 4);
    if (!toolkit::IsEmpty(rest)) {
      request.path += ':';
      request.path += rest;
    }
  }
  return request;
}

size_t RowsTaken(std::span<const std::string_view> lines, size_t index) {
  if (KindOf(lines[index]) != LineKind::kTable) return 0;
  return static_cast<size_t>(TableRows(lines, index, RowCount(lines[index])));
}

namespace {

// Hands lines[index] to the operation its request names, which changes templ; with outcome the
// operation also says what it did.
void ApplyLine(std::string& templ, std::span<const std::string_view> lines, size_t index, const LineRequest& request,
               LineOutcome* outcome) {
  bool applied = false;
  switch (request.kind) {
    case LineKind::kEmpty:
    case LineKind::kComment:
      break;
    case LineKind::kTable:
      if (request.row_count == 0 || request.name.empty()) break;
      templ = ExpandTable(std::move(templ), request.name, lines.subspan(index + 1, static_cast<size_t>(request.rows)),
                          outcome != nullptr ? &outcome->table : nullptr);
      applied = true;
      break;
    case LineKind::kPicture:
      if (toolkit::IsEmpty(request.name)) break;
      templ =
          EmbedPicture(std::move(templ), request.name, request.path, outcome != nullptr ? &outcome->picture : nullptr);
      applied = true;
      break;
    case LineKind::kField:
      templ = FillField(std::move(templ), lines[index], outcome != nullptr ? &outcome->fills : nullptr);
      applied = true;
      break;
  }
  if (outcome != nullptr) outcome->applied = applied;
}

}  // namespace

std::string ApplyData(std::string templ, std::string_view data, WalkObserver* observer) {
  // The data text is cut once; the lines are views into it.
  const std::vector<std::string_view> lines = DataLines(data);
  for (size_t index = 0; index < lines.size();) {
    LineRequest request;
    LineOutcome outcome;
    // Out of memory the line does nothing: the template stays as its operation left it, and
    // the walk goes on after the line's rows, which are known without memory. Without an
    // observer the operations gather nothing: vorrel allocates no more per line than a name
    // and a path.
    try {
      request = ReadLine(lines, index);
      ApplyLine(templ, lines, index, request, observer != nullptr ? &outcome : nullptr);
    } catch (const std::bad_alloc&) {
      outcome.out_of_memory = true;
      request.kind = KindOf(lines[index]);
      request.rows = static_cast<int32_t>(RowsTaken(lines, index));
    }
    if (observer != nullptr) observer->Line(lines, index, request, outcome);
    index += 1 + static_cast<size_t>(request.rows);
  }
  return templ;
}

int RunReport(const std::vector<std::string>& arguments) {
  try {
    if (arguments.size() < 3) return 0;
    const std::string& data_name = arguments[0];
    const std::string& template_name = arguments[1];
    const std::string& report_name = arguments[2];
    if (!FileExists(data_name) || !FileExists(template_name)) return 0;
    if (!FolderExists(FolderOfPath(report_name))) return 0;

    std::string templ = ReadWholeFile(template_name);
    if (templ.empty()) return 0;
    std::string data = ReadWholeFile(data_name);
    if (data.empty()) return 0;

    templ = ApplyData(std::move(templ), data);
    data = std::string();
    // The closing braces are written after the text, so the report is never copied to add them.
    WriteWholeFile(report_name, templ, ClosingBraces(templ));
  } catch (const std::bad_alloc&) {
    // Memory ran out reading the inputs, cutting the data or closing the report's groups:
    // nothing is written.
  }
  return 0;
}

}  // namespace report
