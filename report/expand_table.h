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

// Returns the template with every "#TABLEname#" ... "#nameTABLE#" stretch replaced by
// one filled copy of its row per entry of rows, one pass per stretch from the first on;
// markers that the filled rows bring in stay as they are. Unchanged when the layout is not
// found; after the last pass that finished when memory runs out, or when a pass would
// make the text pass 2^31-1 bytes. With seen, it is told what the expansion met.
std::string ExpandTable(std::string templ, std::string_view name, std::span<const std::string_view> rows,
                        TableSeen* seen = nullptr);

}  // namespace report
