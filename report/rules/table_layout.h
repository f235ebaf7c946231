// Where a table sits in a template: the group its markers stand in, the word its row starts at,
// and the search that finds the stretch a table line replaces and the row it repeats.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace report {

// A table marker stands in a group opened by "{\rtlch" with at least kMarkerGroupRoom bytes
// between that "h" and the marker's "#", as in "{\rtlch\f0 #TABLEItems#}". The stretch a table
// line replaces begins at that "{".
inline constexpr std::string_view kMarkerGroupOpen = "{\\rtlch";
inline constexpr int32_t kMarkerGroupRoom = 5;

// How the repair opens a run of its own for a marker: as one word processor opens its runs,
// which leaves the room the rule asks for. The run ends with "}" after the marker.
inline constexpr std::string_view kMarkerRunOpening = "{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 ";
static_assert(kMarkerRunOpening.starts_with(kMarkerGroupOpen) &&
              kMarkerRunOpening.size() >= kMarkerGroupOpen.size() + kMarkerGroupRoom);

// The repeated row starts at the "\" of the first " \ltrrow" (a space, then the word) after
// the start marker.
inline constexpr std::string_view kRowStart = " \\ltrrow";

// The last "{\rtlch" that leaves room before the marker at the 1-based position marker_at, 0
// when there is none. Example: in "{\rtlch\f0 {\rtlch #A#" for the "#" at 20 it is 1: the
// nearer "{\rtlch" has only one byte before the marker and is passed over.
int32_t MarkerGroupBefore(std::string_view text, int32_t marker_at);

// The last "{\rtlch" that ends before marker_at, however close; 0 when none. In the example
// above, 12.
int32_t NearestMarkerGroupBefore(std::string_view text, int32_t marker_at);

// Bytes between the "h" of the "{\rtlch" at group and the "#" at marker_at. Example: 1 for
// the group at 12 and the marker at 20 above.
int32_t RoomBefore(int32_t group, int32_t marker_at);

// Where the search for a table's layout stopped; kFound when the table can be expanded.
// The values follow the order in which the search meets them.
enum class TableLayoutStep {
  kFound,
  kNoStartMarker,             // "#TABLEname#" does not occur
  kNoEndMarker,               // "#nameTABLE#" does not occur
  kNoOpeningGroup,            // no "{\rtlch" with kMarkerGroupRoom bytes or more before the start marker's "#"
  kRegionEndsBeforeStart,     // the "}" after the end marker comes before that "{\rtlch"
  kStartMarkerOutsideRegion,  // the stretch from "{\rtlch" to the "}" does not hold the start marker
  kNoRowStart,                // no " \ltrrow" after the start marker within the stretch
  kNoClosingGroup,            // no "{\rtlch" kMarkerGroupRoom bytes or more before the end marker in the row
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
  int32_t head_length = 0;    // bytes of the row template before the body: the head without "\par"
  std::string region;         // the stretch that the filled rows replace
  std::string row_template;   // head without "\par", then the body up to the end marker's group
};

// Finds the table layout for name in text without changing anything. The table expansion
// uses it for each pass; it also tells a template author why a table stays as it is, and the
// repair whether a rewritten table will be found.
TableLayout FindTableLayout(std::string_view text, std::string_view name);

// The same search with the first "#TABLEname#" and "#nameTABLE#" already known (1-based, 0
// when there is none), as FindText(1, text, marker) finds them: a check of thousands of tables
// looks them up once rather than searching the text from its start for each. Example: for
// "{\rtlch\f0 #TABLEa#}...", start_marker is 12.
TableLayout FindTableLayout(std::string_view text, std::string_view name, int32_t start_marker, int32_t end_marker);

// A text as the layout search reads it, however it is held: the search asks only for the
// bytes around the markers. Positions are 1-based.
class LayoutText {
 public:
  virtual ~LayoutText() = default;
  // MarkerGroupBefore(text, marker_at).
  virtual int32_t GroupBefore(int32_t marker_at) const = 0;
  // The first "}" at or after from, the text's last byte left out; 0 when there is none.
  virtual int32_t BraceFrom(int32_t from) const = 0;
  // count bytes of the text from at.
  virtual std::string Bytes(int32_t at, int32_t count) const = 0;
};

// The same search on a text held in some other form, with its markers known as above: the
// walk's indexed text reads only the bytes a table touches.
TableLayout FindTableLayout(const LayoutText& text, std::string_view name, int32_t start_marker, int32_t end_marker);

}  // namespace report
