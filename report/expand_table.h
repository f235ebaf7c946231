// Repeats a marked table row of the template once per data row.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "report/rules/table_layout.h"

namespace report {

// What a table line's expansion met, gathered for an explanation: the layout the first pass
// found in the text it was handed, how many passes finished, and whether one was given up
// (memory ran out, or the text would have passed 2^31-1 bytes).
struct TableSeen {
  TableLayout layout;
  int32_t passes = 0;
  bool gave_up = false;
};

// Appends the rows filled from row_template to out: CR LF before each row, the first included,
// and every row filled from the unfilled template. False, with out holding the rows that fit,
// once out would pass longest bytes. Lets std::bad_alloc through.
// Example: with the template "#V#;" and the rows "V:1", "V:2", out gets "\r\n1;\r\n2;".
bool AppendFilledRows(std::string& out, std::string_view row_template, std::span<const std::string_view> rows,
                      size_t longest);

// About how many bytes AppendFilledRows appends: each row's break, template and line.
uint64_t FilledRowsGuess(std::string_view row_template, std::span<const std::string_view> rows);

// Returns the template with every "#TABLEname#" ... "#nameTABLE#" stretch replaced by
// one filled copy of its row per entry of rows, one pass per stretch from the first on;
// markers that the filled rows bring in stay as they are. Unchanged when the layout is not
// found; after the last pass that finished when memory runs out, or when a pass would
// make the text pass 2^31-1 bytes. With seen, it is told what the expansion met.
std::string ExpandTable(std::string templ, std::string_view name, std::span<const std::string_view> rows,
                        TableSeen* seen = nullptr);

}  // namespace report
