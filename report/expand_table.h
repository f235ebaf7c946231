// Repeats a marked table row of the template once per data row.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace report {

// Returns the template with every "#TABLEname#" ... "#nameTABLE#" stretch replaced by
// one filled copy of its row per entry of rows; unchanged when the layout is not found,
// and as it stood when memory runs out.
std::string ExpandTable(std::string templ, std::string_view name, const std::vector<std::string>& rows);

}  // namespace report
