// Table expansion: the marked table row is cut out by text search and repeated once per data row.
#include "report/expand_table.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

#include "report/fill_field.h"
#include "toolkit/fields.h"

namespace report {
namespace {

constexpr std::string_view kGroupOpen = "{\\rtlch";
constexpr std::string_view kRowStart = " \\ltrrow";
constexpr std::string_view kParagraph = "\\par";
constexpr std::string_view kRowBreak = "\r\n";

// Row values that bring both table markers back would repeat the expansion without end.
constexpr int kMaxPasses = 1000;

// text[1..count], the first count bytes, as the range a search may look at.
std::string_view Prefix(std::string_view text, int32_t count) { return text.substr(0, static_cast<size_t>(count)); }

TableLayout Stop(TableLayout layout, TableLayoutStep step) {
  layout.step = step;
  return layout;
}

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

TableLayout FindTableLayout(std::string_view text, std::string_view name) {
  const std::string start_marker = "#TABLE" + std::string(name) + "#";
  const std::string end_marker = "#" + std::string(name) + "TABLE#";
  TableLayout layout;

  layout.start_marker = toolkit::FindText(1, text, start_marker);
  if (layout.start_marker == 0) return Stop(std::move(layout), TableLayoutStep::kNoStartMarker);
  // -7 leaves out the marker's "#" and the five bytes before it: a "{\rtlch" closer
  // to the marker than that is passed over for an earlier one.
  layout.region_start = toolkit::FindText(-7, Prefix(text, layout.start_marker), kGroupOpen);

  layout.end_marker = toolkit::FindText(1, text, end_marker);
  if (layout.end_marker == 0) return Stop(std::move(layout), TableLayoutStep::kNoEndMarker);
  // The text's last byte is left out of the search for the closing brace.
  layout.closing_brace = toolkit::FindText(layout.end_marker, Prefix(text, toolkit::Length(text) - 1), "}");
  const int32_t region_end = layout.closing_brace != 0 ? layout.closing_brace + 1 : layout.end_marker;

  if (layout.region_start == 0) return Stop(std::move(layout), TableLayoutStep::kNoOpeningGroup);
  if (region_end < layout.region_start) return Stop(std::move(layout), TableLayoutStep::kRegionEndsBeforeStart);
  layout.region = toolkit::Substring(text, layout.region_start, region_end - layout.region_start);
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
  joined += toolkit::Substring(region, row_start_in_region, region_length - row_start_in_region);
  const int32_t end_in_joined = toolkit::FindText(1, joined, end_marker);
  // The row ends before the end marker's "{\rtlch", by the same five-byte rule as the start.
  const int32_t row_end_in_joined =
      end_in_joined != 0 ? toolkit::FindText(-7, Prefix(joined, end_in_joined), kGroupOpen) : 0;
  if (row_end_in_joined == 0) return Stop(std::move(layout), TableLayoutStep::kNoClosingGroup);
  layout.row_template = toolkit::Substring(joined, 1, row_end_in_joined - 1);
  return Stop(std::move(layout), TableLayoutStep::kFound);
}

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
