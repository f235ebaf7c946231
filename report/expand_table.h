// Repeats a marked table row of the template once per data row.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace report {

// Where the search for a table's layout stopped; kFound when the table can be expanded.
// The values follow the order in which the search meets them.
enum class TableLayoutStep {
  kFound,
  kNoStartMarker,             // "#TABLEname#" does not occur
  kNoEndMarker,               // "#nameTABLE#" does not occur
  kNoOpeningGroup,            // no "{\rtlch" with five or more characters before the start marker's "#"
  kRegionEndsBeforeStart,     // the "}" after the end marker comes before that "{\rtlch"
  kStartMarkerOutsideRegion,  // the stretch from "{\rtlch" to the "}" does not hold the start marker
  kNoRowStart,                // no " \ltrrow" after the start marker within the stretch
  kNoClosingGroup,            // no "{\rtlch" five or more characters before the end marker in the row
};

// What the layout search found. Positions are 1-based in the searched text, 0 where
// the search did not get that far or found nothing.
struct TableLayout {
  TableLayoutStep step = TableLayoutStep::kNoStartMarker;
  int32_t start_marker = 0;   // first "#TABLEname#"
  int32_t region_start = 0;   // the "{\rtlch" that opens the replaced stretch
  int32_t end_marker = 0;     // first "#nameTABLE#"
  int32_t closing_brace = 0;  // first "}" from the end marker on, the text's last byte left out
  int32_t head_end = 0;       // the "\" that ends the head (the head is the text before it)
  int32_t row_start = 0;      // the "\" of "\ltrrow" where the repeated body starts
  std::string region;         // the stretch that the filled rows replace
  std::string row_template;   // head without "\par", then the body up to the end marker's group
};

// Finds the table layout for name in text without changing anything. ExpandTable uses it
// for each pass; it also tells a template author why a table stays as it is.
TableLayout FindTableLayout(std::string_view text, std::string_view name);

// Returns the template with every "#TABLEname#" ... "#nameTABLE#" stretch replaced by
// one filled copy of its row per entry of rows; unchanged when the layout is not found,
// and as it stood when memory runs out. With passes, it is told how many passes finished.
std::string ExpandTable(std::string templ, std::string_view name, std::span<const std::string_view> rows,
                        int32_t* passes = nullptr);

}  // namespace report
