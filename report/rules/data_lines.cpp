// The data file's lines and kinds.
#include "report/rules/data_lines.h"

#include "toolkit/fields.h"

namespace report {

namespace {

// Cuts the data text at one shared separator, so that the list, the count and the one-by-one
// reader agree on where lines end, and sorts a line by its first field.
constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

std::vector<std::string_view> DataLines(std::string_view data) { return toolkit::FieldViews(data, kLineEnd); }

size_t DataLineCount(std::string_view data) { return static_cast<size_t>(toolkit::ParseCount(data, kLineEnd)); }

DataLineReader::DataLineReader(std::string_view data) : reader_(data, kLineEnd) {}

LineKind KindOf(std::string_view line) {
  const std::string_view kind = toolkit::FieldView(line, ":", 1);
  if (toolkit::TextEquals(kind, "")) return LineKind::kEmpty;
  if (toolkit::TextEquals(kind, "#")) return LineKind::kComment;
  if (toolkit::TextEquals(kind, "TABLE")) return LineKind::kTable;
  if (toolkit::TextEquals(kind, "PICTURE")) return LineKind::kPicture;
  // No word is refused: a misspelt "TABEL:Items" falls through to here as a field line.
  return LineKind::kField;
}

}  // namespace report
