// The walk as it was before field lines had an index: each line's operation on the flat text in turn.
#pragma once

#include <cstddef>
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
#include "toolkit/fields.h"

namespace testing_support {

// The template after each line of data has been handed to its operation, on the text the lines
// before it left: what ApplyData must give, byte for byte. A line that runs out of memory does
// nothing more.
inline std::string LineByLine(std::string templ, std::string_view data) {
  const std::vector<std::string_view> cut = report::DataLines(data);
  const std::span<const std::string_view> lines(cut);
  for (size_t index = 0; index < lines.size(); index += 1 + report::RowsTaken(lines, index)) {
    try {
      const report::LineRequest request = report::ReadLine(lines, index);
      switch (request.kind) {
        case report::LineKind::kTable:
          if (request.row_count == 0 || request.name.empty()) break;
          templ = report::ExpandTable(std::move(templ), request.name,
                                      lines.subspan(index + 1, static_cast<size_t>(request.rows)));
          break;
        case report::LineKind::kPicture:
          if (toolkit::IsEmpty(request.name)) break;
          templ = report::EmbedPicture(std::move(templ), request.name, request.path);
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

}  // namespace testing_support
