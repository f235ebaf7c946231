// The run driver: checks the three names, walks the data lines and writes the report.
#include "report/driver.h"

#include <cstdint>
#include <new>
#include <utility>

#include "report/embed_picture.h"
#include "report/expand_table.h"
#include "report/field_lines.h"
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
std::string_view TableName(std::string_view line) { return toolkit::TrimSpacesView(FieldOf(line, 2)); }

// How many lines after a table line are its rows, from its count and name. A count of 0
// takes none; a negative one, or one beyond 32 bits (which rounds to the lowest value),
// takes none but still removes the table; without a name the line does nothing and the
// lines after it are handled as lines of their own.
int32_t TableRows(std::string_view line, int32_t row_count, size_t lines_after) {
  if (row_count <= 0 || TableName(line).empty()) return 0;
  return toolkit::RoundToInteger(toolkit::MinOf(row_count, static_cast<int32_t>(lines_after)));
}

int32_t TableRows(std::span<const std::string_view> lines, size_t index, int32_t row_count) {
  return TableRows(lines[index], row_count, lines.size() - index - 1);
}

// The lines the walk goes through, read one at a time, each with the lines after it that it
// takes as rows. Only a table line's rows are kept beside it, so that a data file of millions
// of short lines costs no list of them, observed or not.
class WalkLines {
 public:
  explicit WalkLines(std::string_view data) : reader_(data), count_(DataLineCount(data)) {
    window_.reserve(1);  // so that a line without rows always finds its room
  }

  // Moves to the next line, after the one before and its rows; false after the last line.
  // Out of memory for a table line's rows, the line is still read and its rows passed over:
  // RowsLost() then says so.
  bool Next() {
    if (!reader_.HasMore()) return false;
    index_ = read_;
    const std::string_view line = reader_.Next();
    ++read_;
    const size_t rows =
        KindOf(line) == LineKind::kTable ? static_cast<size_t>(TableRows(line, RowCount(line), count_ - read_)) : 0;
    rows_lost_ = false;
    window_.clear();
    window_.push_back(line);
    for (size_t k = 0; k < rows; ++k) {
      const std::string_view row = reader_.Next();  // read whether or not it finds room
      try {
        if (!rows_lost_) window_.push_back(row);
      } catch (const std::bad_alloc&) {
        rows_lost_ = true;
      }
    }
    read_ += rows;
    return true;
  }

  // The current line, then its rows, and where it stands in the data text.
  WalkLine Line() const { return {window_, index_, count_}; }
  bool RowsLost() const { return rows_lost_; }

 private:
  DataLineReader reader_;
  size_t count_;
  std::vector<std::string_view> window_;
  size_t index_ = 0;  // the current line's among all lines
  size_t read_ = 0;   // lines read so far, rows included
  bool rows_lost_ = false;
};

}  // namespace

LineRequest ReadLine(std::span<const std::string_view> lines, size_t index) {
  LineRequest request;
  const std::string_view line = lines[index];
  request.kind = KindOf(line);
  request.key = FieldOf(line, 1);
  if (request.kind == LineKind::kField) {
    request.value = FieldOf(line, 2);
    // The value ends at the second ":"; what follows it is the line's and nobody's value.
    const size_t value_end = request.key.size() + 1 + request.value.size();
    if (value_end < line.size()) request.cut = line.substr(value_end + 1);
  } else if (request.kind == LineKind::kTable) {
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

size_t TableRowsAfter(std::string_view line, size_t lines_after) {
  return static_cast<size_t>(TableRows(line, RowCount(line), lines_after));
}

size_t RowsTaken(std::span<const std::string_view> lines, size_t index) {
  if (KindOf(lines[index]) != LineKind::kTable) return 0;
  return static_cast<size_t>(TableRows(lines, index, RowCount(lines[index])));
}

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

std::string ApplyData(std::string templ, std::string_view data, WalkObserver* observer) {
  WalkLines walk(data);
  // Field, table and picture lines are done through one index of the text (FieldLines), which
  // hands a line the index cannot do to its operation on the flat text.
  FieldLines fields(templ, data);
  while (walk.Next()) {
    const WalkLine at = walk.Line();
    const std::span<const std::string_view> lines = at.lines;  // the line, then its rows
    LineRequest request;
    LineOutcome outcome;
    // Out of memory the line does nothing: the template stays as its operation left it, and
    // the walk goes on after the line's rows, which are known without memory. Without an
    // observer the operations gather nothing: vorrel allocates no more per line than a name
    // and a path.
    try {
      if (walk.RowsLost()) throw std::bad_alloc();
      request = ReadLine(lines, 0);
      if (request.kind == LineKind::kField) {
        fields.Fill(lines[0], observer != nullptr ? &outcome.fills : nullptr);
        outcome.applied = true;
      } else if (request.kind == LineKind::kTable && request.row_count != 0 && !request.name.empty()) {
        fields.Table(lines[0], request.name, lines.subspan(1, static_cast<size_t>(request.rows)),
                     observer != nullptr ? &outcome.table : nullptr);
        outcome.applied = true;
      } else if (request.kind == LineKind::kPicture && !toolkit::IsEmpty(request.name)) {
        fields.Picture(lines[0], request.name, request.path, observer != nullptr ? &outcome.picture : nullptr);
        outcome.applied = true;
      }
    } catch (const std::bad_alloc&) {
      outcome.out_of_memory = true;
      request.kind = KindOf(lines[0]);
      request.rows = static_cast<int32_t>(walk.RowsLost() ? 0 : RowsTaken(lines, 0));
    }
    if (observer != nullptr) observer->Line(at, request, outcome);
  }
  fields.Flush();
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
