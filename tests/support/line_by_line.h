// The walk as it was before field lines had an index: each line's operation on the flat text in turn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "report/driver.h"
#include "report/embed_picture.h"
#include "report/expand_table.h"
#include "report/fill_field.h"
#include "report/rules/data_lines.h"
#include "report/rules/table_layout.h"
#include "toolkit/fields.h"

namespace testing_support {

// The template after each line of data has been handed to its operation, on the text the lines
// before it left: what ApplyData must give, byte for byte. A line that runs out of memory does
// nothing more. With seen, what each table and picture line met, in the order of the lines.
inline std::string LineByLine(std::string templ, std::string_view data,
                              std::vector<report::LineOutcome>* seen = nullptr) {
  const std::vector<std::string_view> cut = report::DataLines(data);
  const std::span<const std::string_view> lines(cut);
  for (size_t index = 0; index < lines.size(); index += 1 + report::RowsTaken(lines, index)) {
    try {
      const report::LineRequest request = report::ReadLine(lines, index);
      report::LineOutcome outcome;
      switch (request.kind) {
        case report::LineKind::kTable:
          if (request.row_count == 0 || request.name.empty()) break;
          templ = report::ExpandTable(std::move(templ), request.name,
                                      lines.subspan(index + 1, static_cast<size_t>(request.rows)), &outcome.table);
          if (seen != nullptr) seen->push_back(outcome);
          break;
        case report::LineKind::kPicture:
          if (toolkit::IsEmpty(request.name)) break;
          templ = report::EmbedPicture(std::move(templ), request.name, request.path, &outcome.picture);
          if (seen != nullptr) seen->push_back(outcome);
          break;
        case report::LineKind::kField:
          templ = report::FillField(std::move(templ), lines[index]);
          break;
        case report::LineKind::kEmpty:
        case report::LineKind::kComment:
          break;
      }
    } catch (const std::bad_alloc&) {
    }
  }
  return templ;
}

// Whether two table or picture lines met the same, all that vorrel-check's report is built from:
// the layout, passes and give-up of a table; the file, places and fills of a picture.
inline bool SameSeen(const report::LineOutcome& a, const report::LineOutcome& b) {
  const report::TableLayout& x = a.table.layout;
  const report::TableLayout& y = b.table.layout;
  const auto numbers = [](const report::TableLayout& l) {
    return std::vector<int32_t>{static_cast<int32_t>(l.step),
                                l.start_marker,
                                l.region_start,
                                l.end_marker,
                                l.closing_brace,
                                l.head_end,
                                l.row_start,
                                l.head_length};
  };
  if (numbers(x) != numbers(y) || x.region != y.region || x.row_template != y.row_template) return false;
  if (a.table.passes != b.table.passes || a.table.gave_up != b.table.gave_up) return false;
  const report::PictureSeen& p = a.picture;
  const report::PictureSeen& q = b.picture;
  if (p.read != q.read || p.bytes != q.bytes || p.head != q.head || p.filled != q.filled) return false;
  if (p.places.unclosed != q.places.unclosed || p.places.stretches.size() != q.places.stretches.size()) return false;
  for (size_t k = 0; k < p.places.stretches.size(); ++k) {
    const report::PictureStretch& s = p.places.stretches[k];
    const report::PictureStretch& t = q.places.stretches[k];
    if (s.marker != t.marker || s.first != t.first || s.last != t.last || s.cut_groups != t.cut_groups) return false;
  }
  return true;
}

// Gathers what the walk's table and picture lines met, in the order of the lines.
class SeenLines final : public report::WalkObserver {
 public:
  void Line(const report::WalkLine&, const report::LineRequest& request, const report::LineOutcome& outcome) override {
    if (outcome.applied && (request.kind == report::LineKind::kTable || request.kind == report::LineKind::kPicture)) {
      seen.push_back(outcome);
    }
  }
  std::vector<report::LineOutcome> seen;
};

// Whether two walks' table and picture lines met the same, line by line.
inline bool SameSeen(const std::vector<report::LineOutcome>& a, const std::vector<report::LineOutcome>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!SameSeen(a[i], b[i])) return false;
  }
  return true;
}

}  // namespace testing_support
