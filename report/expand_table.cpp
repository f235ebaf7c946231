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

}  // namespace

bool AppendFilledRows(std::string& out, std::string_view row_template, std::span<const std::string_view> rows,
                      size_t longest) {
  RowFiller filler(row_template);
  std::string filled;  // one buffer for every row, so filling a row allocates nothing
  for (const std::string_view row : rows) {
    filler.Fill(row, filled);
    if (out.size() > longest || filled.size() + kRowBreak.size() > longest - out.size()) return false;
    out += kRowBreak;
    out += filled;
  }
  return true;
}

uint64_t FilledRowsGuess(std::string_view row_template, std::span<const std::string_view> rows) {
  uint64_t guess = uint64_t{rows.size()} * (kRowBreak.size() + row_template.size());
  for (const std::string_view row : rows) guess += row.size();
  return guess;
}

std::string ExpandTable(std::string templ, std::string_view name, std::span<const std::string_view> rows,
                        TableSeen* seen) {
  // Each pass expands the first marked stretch after the rows of the pass before. So the
  // rows' own text, markers that row values brought in included, is never expanded again,
  // while every stretch that stood in the template gets a pass of its own. The text after
  // the rows is still the template's: the result is built once, from front to back.
  std::string out;
  std::string_view rest = templ;  // what the next pass searches
  int32_t finished = 0;
  size_t kept = 0;  // the length of out when the last pass finished
  try {
    for (;;) {
      const TableLayout layout = FindTableLayout(rest, name);
      if (seen != nullptr && finished == 0) seen->layout = layout;
      if (layout.step != TableLayoutStep::kFound) break;
      const size_t region_at = static_cast<size_t>(layout.region_start - 1);
      const std::string_view after = rest.substr(region_at + layout.region.size());
      if (finished == 0) {
        // Room for rows as long as the unfilled one with its row line's values in it saves
        // regrowing (and copying) a large text row after row. It is only a guess: without that
        // much memory the text grows as it goes.
        const uint64_t guess = templ.size() + FilledRowsGuess(layout.row_template, rows);
        try {
          out.reserve(static_cast<size_t>(std::min<uint64_t>(guess, toolkit::kMaxTextLength)));
        } catch (const std::bad_alloc&) {
        }
      }
      out += rest.substr(0, region_at);
      // The pass fails as soon as its rows would make the whole text pass 32-bit positions.
      if (!AppendFilledRows(out, layout.row_template, rows, toolkit::kMaxTextLength - after.size())) {
        throw std::bad_alloc();
      }
      rest = after;
      ++finished;
      kept = out.size();
    }
  } catch (const std::bad_alloc&) {
    out.resize(kept);  // what the failed pass added goes; rest is still where it began
    if (seen != nullptr) seen->gave_up = true;
  }
  if (seen != nullptr) seen->passes = finished;
  if (finished == 0) return templ;
  try {
    out += rest;
    return out;
  } catch (const std::bad_alloc&) {
    // Without the memory to put the passes' text together, the template stays as it came.
    if (seen != nullptr) {
      seen->passes = 0;
      seen->gave_up = true;
    }
    return templ;
  }
}

}  // namespace report
