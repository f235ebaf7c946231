// Repeats a marked table row of the template once per data row.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace report {

// Returns the template with every "#TABLEname#" ... "#nameTABLE#" stretch replaced by
// one filled copy of its row per entry of rows, one pass per stretch from the first on;
// markers that the filled rows bring in stay as they are. Unchanged when the layout is not
// found; after the last pass that finished when memory runs out, or when a pass would
// make the text pass 2^31-1 bytes. With passes, it is told how many passes finished, and
// with gave_up whether a pass was given up so.
std::string ExpandTable(std::string templ, std::string_view name, std::span<const std::string_view> rows,
                        int32_t* passes = nullptr, bool* gave_up = nullptr);

}  // namespace report
