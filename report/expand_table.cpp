// Table expansion: the marked table row is cut out by text search and repeated once per data row.
#include "report/expand_table.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

#include "report/fill_field.h"
#include "report/rules/table_layout.h"
#include "toolkit/fields.h"

namespace report {
namespace {

constexpr std::string_view kRowBreak = "\r\n";

// Row values that bring both table markers back would repeat the expansion without end.
constexpr int kMaxPasses = 1000;

// text[1..count], the first count bytes, as the range a search may look at.
std::string_view Prefix(std::string_view text, int32_t count) { return text.substr(0, static_cast<size_t>(count)); }

// text followed by the filled rows: CR LF before each row, the first included; every row
// starts again from the unfilled template.
std::string WithFilledRows(std::string_view text_before, const std::string& row_template,
                           std::span<const std::string_view> rows) {
  std::string text(text_before);
  // Room for rows as long as the unfilled one saves regrowing (and copying) a large text
  // row after row. It is only a guess: without that much memory the text grows as it goes.
  const uint64_t guess = text.size() + uint64_t{rows.size()} * (kRowBreak.size() + row_template.size());
  try {
    text.reserve(static_cast<size_t>(std::min<uint64_t>(guess, toolkit::kMaxTextLength)));
  } catch (const std::bad_alloc&) {
  }
  std::string filled;  // one buffer for every row, so filling a row allocates nothing
  for (const std::string_view row : rows) {
    filled.assign(row_template);
    FillFieldInPlace(filled, row);
    if (filled.size() + kRowBreak.size() > toolkit::kMaxTextLength - text.size()) throw std::bad_alloc();
    text += kRowBreak;
    text += filled;
  }
  return text;
}

}  // namespace

std::string ExpandTable(std::string templ, std::string_view name, std::span<const std::string_view> rows,
                        int32_t* passes) {
  try {
    // A pass runs while the start marker occurs and the layout holds; each pass uses all rows.
    for (int pass = 0; pass < kMaxPasses; ++pass) {
      const TableLayout layout = FindTableLayout(templ, name);
      if (layout.step != TableLayoutStep::kFound) break;
      // The region's first occurrence is where the layout found it (it holds the first start
      // marker), so the rows go straight after the text before it, and the text after it has
      // any later occurrences replaced: ReplaceAll's result, without copying the rows again.
      const size_t region_at = static_cast<size_t>(layout.region_start - 1);
      std::string next = WithFilledRows(Prefix(templ, layout.region_start - 1), layout.row_template, rows);
      const std::string_view rows_text = std::string_view(next).substr(region_at);
      const std::string after = toolkit::ReplaceAll(std::string_view(templ).substr(region_at + layout.region.size()),
                                                    layout.region, rows_text);
      if (after.size() > toolkit::kMaxTextLength - next.size()) throw std::bad_alloc();
      next += after;
      templ = std::move(next);
      if (passes != nullptr) ++*passes;
    }
  } catch (const std::bad_alloc&) {
    // templ is the text after the last pass that finished.
  }
  return templ;
}

}  // namespace report
