// The data file's lines and kinds.
#include "report/rules/data_lines.h"

#include "toolkit/fields.h"

namespace report {

std::vector<std::string_view> DataLines(std::string_view data) { return toolkit::FieldViews(data, "\r\n"); }

LineKind KindOf(std::string_view line) {
  const std::string_view kind = toolkit::FieldView(line, ":", 1);
  if (toolkit::TextEquals(kind, "")) return LineKind::kEmpty;
  if (toolkit::TextEquals(kind, "#")) return LineKind::kComment;
  if (toolkit::TextEquals(kind, "TABLE")) return LineKind::kTable;
  if (toolkit::TextEquals(kind, "PICTURE")) return LineKind::kPicture;
  return LineKind::kField;
}

}  // namespace report
