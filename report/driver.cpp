// The run driver: checks the three names, walks the data lines and writes the report.
#include "report/driver.h"

#include <cstdint>
#include <new>
#include <utility>

#include "report/embed_picture.h"
#include "report/expand_table.h"
#include "report/file_access.h"
#include "report/fill_field.h"
#include "report/platform/file_system.h"
#include "report/rtf_balance.h"
#include "toolkit/fields.h"
#include "toolkit/numbers.h"

namespace report {
namespace {

constexpr size_t kLongestPath = 260;

bool HoldsWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

// Field n of a line on ":". A view, so a line's kind and a table's row count are known
// even when memory runs out, and a table line that fails still passes over its rows.
std::string_view FieldOf(std::string_view line, int32_t n) { return toolkit::FieldView(line, ":", n); }

// The row count of a table line. A count written as a whole number is read without memory,
// other forms may need some; without the count the rows cannot be passed over, so
// a read that ran out of memory is tried once more (the failed read has given back what it
// held). Should that fail too, std::bad_alloc goes on up.
int32_t RowCount(std::string_view field) {
  try {
    return toolkit::RoundToInteger(toolkit::TextToNumber(field));
  } catch (const std::bad_alloc&) {
    return toolkit::RoundToInteger(toolkit::TextToNumber(field));
  }
}

}  // namespace

std::vector<std::string_view> DataLines(std::string_view data) { return toolkit::FieldViews(data, "\r\n"); }

LineKind KindOf(std::string_view line) {
  const std::string_view kind = FieldOf(line, 1);
  if (toolkit::TextEquals(kind, "")) return LineKind::kEmpty;
  if (toolkit::TextEquals(kind, "#")) return LineKind::kComment;
  if (toolkit::TextEquals(kind, "TABLE")) return LineKind::kTable;
  if (toolkit::TextEquals(kind, "PICTURE")) return LineKind::kPicture;
  return LineKind::kField;
}

LineOutcome ApplyLine(std::string& templ, std::span<const std::string_view> lines, size_t index, bool explain) {
  LineOutcome outcome;
  const std::string_view line = lines[index];
  outcome.kind = KindOf(line);
  if (outcome.kind == LineKind::kEmpty || outcome.kind == LineKind::kComment) return outcome;

  if (outcome.kind == LineKind::kTable) {
    int32_t count = RowCount(FieldOf(line, 3));
    outcome.row_count = count;
    if (count == 0) return outcome;
    // A negative count, or one beyond 32 bits (which rounds to the lowest value), takes no rows.
    const auto lines_after = static_cast<int32_t>(lines.size() - index - 1);
    count = count < 0 ? 0 : toolkit::RoundToInteger(toolkit::MinOf(count, lines_after));
    // Out of memory the table does nothing, but its rows are still passed over.
    outcome.rows = count;
    try {
      const std::span<const std::string_view> rows = lines.subspan(index + 1, static_cast<size_t>(count));
      std::string name = toolkit::TrimSpaces(FieldOf(line, 2));
      // Without a name the rows are not taken: they are handled as lines of their own.
      if (toolkit::IsEmpty(name)) {
        outcome.rows = 0;
        return outcome;
      }
      templ = ExpandTable(std::move(templ), name, rows, explain ? &outcome.passes : nullptr);
      outcome.applied = true;
      outcome.name = std::move(name);
    } catch (const std::bad_alloc&) {
    }
    return outcome;
  }

  if (outcome.kind == LineKind::kPicture) {
    std::string name = toolkit::TrimSpaces(FieldOf(line, 2));
    if (toolkit::IsEmpty(name)) return outcome;
    // Field 4 is the rest of a path with a drive ("C" ":" "\pics\logo.png"); a path
    // without a colon stands as it is.
    std::string path(FieldOf(line, 3));
    const std::string_view rest = FieldOf(line, 4);
    if (!toolkit::IsEmpty(rest)) {
      path += ':';
      path += rest;
    }
    templ = EmbedPicture(std::move(templ), name, path);
    outcome.applied = true;
    outcome.name = std::move(name);
    outcome.path = std::move(path);
    return outcome;
  }

  templ = FillField(std::move(templ), line, explain ? &outcome.fills : nullptr);
  outcome.applied = true;
  return outcome;
}

bool FileExists(std::string_view name) {
  if (name.empty() || HoldsWildcard(name) || name.back() == ':') return false;
  return platform::HasFileEntry(name);
}

bool FolderExists(std::string_view name) {
  if (name.empty() || HoldsWildcard(name)) return false;
  return platform::IsFolder(name);
}

std::string FolderOfPath(std::string_view path) {
  if (path.empty() || path.size() > kLongestPath) return {};
  const size_t cut = path.find_last_of(platform::FolderSeparators());
  if (cut == std::string_view::npos) return {};
  return std::string(path.substr(0, cut + 1));
}

std::string ApplyData(std::string templ, std::string_view data) {
  // The data text is cut once; the lines are views into it.
  const std::vector<std::string_view> lines = DataLines(data);
  for (size_t index = 0; index < lines.size(); ++index) {
    // Out of memory the line does nothing: the template stays as it was and the walk goes on.
    try {
      index += static_cast<size_t>(ApplyLine(templ, lines, index).rows);
    } catch (const std::bad_alloc&) {
    }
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
    // Memory ran out cutting the data or closing the report's groups: nothing is written.
  }
  return 0;
}

}  // namespace report
