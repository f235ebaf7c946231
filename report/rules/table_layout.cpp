// The table layout search: the marked stretch and its row, found by text search alone.
#include "report/rules/table_layout.h"

#include <utility>

#include "report/rules/markers.h"
#include "toolkit/fields.h"

namespace report {
namespace {

constexpr std::string_view kParagraph = "\\par";

// A backward search from -(room + 2) on the text up to and including the marker's "#" finds
// only a "{\rtlch" that ends room bytes or more before that "#".
constexpr int32_t kRoomSearchStart = -(kMarkerGroupRoom + 2);

// text[1..count], the first count bytes, as the range a search may look at.
std::string_view Prefix(std::string_view text, int32_t count) { return text.substr(0, static_cast<size_t>(count)); }

TableLayout Stop(TableLayout layout, TableLayoutStep step) {
  layout.step = step;
  return layout;
}

}  // namespace

int32_t MarkerGroupBefore(std::string_view text, int32_t marker_at) {
  return toolkit::FindText(kRoomSearchStart, Prefix(text, marker_at), kMarkerGroupOpen);
}

int32_t NearestMarkerGroupBefore(std::string_view text, int32_t marker_at) {
  return toolkit::FindText(-1, Prefix(text, marker_at - 1), kMarkerGroupOpen);
}

int32_t RoomBefore(int32_t group, int32_t marker_at) {
  return marker_at - group - static_cast<int32_t>(kMarkerGroupOpen.size());
}

TableLayout FindTableLayout(std::string_view text, std::string_view name) {
  const int32_t start_marker = toolkit::FindText(1, text, TableStartMarker(name));
  return FindTableLayout(text, name, start_marker,
                         start_marker == 0 ? 0 : toolkit::FindText(1, text, TableEndMarker(name)));
}

namespace {

// A flat text as the layout search reads it.
class FlatLayoutText final : public LayoutText {
 public:
  explicit FlatLayoutText(std::string_view text) : text_(text) {}
  int32_t GroupBefore(int32_t marker_at) const override { return MarkerGroupBefore(text_, marker_at); }
  int32_t BraceFrom(int32_t from) const override {
    return toolkit::FindText(from, Prefix(text_, toolkit::Length(text_) - 1), "}");
  }
  std::string Bytes(int32_t at, int32_t count) const override { return toolkit::Substring(text_, at, count); }

 private:
  std::string_view text_;
};

}  // namespace

TableLayout FindTableLayout(std::string_view text, std::string_view name, int32_t start_marker_at,
                            int32_t end_marker_at) {
  return FindTableLayout(FlatLayoutText(text), name, start_marker_at, end_marker_at);
}

TableLayout FindTableLayout(const LayoutText& text, std::string_view name, int32_t start_marker_at,
                            int32_t end_marker_at) {
  const std::string start_marker = TableStartMarker(name);
  const std::string end_marker = TableEndMarker(name);
  TableLayout layout;

  layout.start_marker = start_marker_at;
  if (layout.start_marker == 0) return Stop(std::move(layout), TableLayoutStep::kNoStartMarker);
  layout.region_start = text.GroupBefore(layout.start_marker);

  layout.end_marker = end_marker_at;
  if (layout.end_marker == 0) return Stop(std::move(layout), TableLayoutStep::kNoEndMarker);
  // The text's last byte is left out of the search for the closing brace.
  layout.closing_brace = text.BraceFrom(layout.end_marker);
  const int32_t region_end = layout.closing_brace != 0 ? layout.closing_brace + 1 : layout.end_marker;

  if (layout.region_start == 0) return Stop(std::move(layout), TableLayoutStep::kNoOpeningGroup);
  if (region_end < layout.region_start) return Stop(std::move(layout), TableLayoutStep::kRegionEndsBeforeStart);
  layout.region = text.Bytes(layout.region_start, region_end - layout.region_start);
  const std::string_view region = layout.region;
  const int32_t region_length = toolkit::Length(region);
  // From here on positions are 1-based in the region, then in the joined head and body.
  const auto in_text = [&layout](int32_t in_region) { return layout.region_start + in_region - 1; };

  const int32_t start_in_region = toolkit::FindText(1, region, start_marker);
  if (start_in_region == 0) return Stop(std::move(layout), TableLayoutStep::kStartMarkerOutsideRegion);
  const int32_t head_end_in_region = toolkit::FindText(-1, Prefix(region, start_in_region), "\\");
  // The region's last byte, its closing "}", is left out of the search for the row.
  const int32_t row_word_in_region = toolkit::FindText(start_in_region, Prefix(region, region_length - 1), kRowStart);
  if (row_word_in_region == 0) return Stop(std::move(layout), TableLayoutStep::kNoRowStart);
  const int32_t row_start_in_region = row_word_in_region + 1;  // the "\" after the space
  layout.head_end = in_text(head_end_in_region);
  layout.row_start = in_text(row_start_in_region);

  // The head keeps the "{" of the start marker's group; the body leaves out the region's last "}".
  std::string joined = toolkit::RemoveAll(Prefix(region, head_end_in_region - 1), kParagraph);
  layout.head_length = toolkit::Length(joined);
  joined += toolkit::Substring(region, row_start_in_region, region_length - row_start_in_region);
  const int32_t end_in_joined = toolkit::FindText(1, joined, end_marker);
  // The row ends before the end marker's "{\rtlch", by the same rule as the start.
  const int32_t row_end_in_joined = end_in_joined != 0 ? MarkerGroupBefore(joined, end_in_joined) : 0;
  if (row_end_in_joined == 0) return Stop(std::move(layout), TableLayoutStep::kNoClosingGroup);
  layout.row_template = toolkit::Substring(joined, 1, row_end_in_joined - 1);
  return Stop(std::move(layout), TableLayoutStep::kFound);
}

}  // namespace report
