// Table expansion: the marked table row is cut out by text search and repeated once per data row.
#include "report/expand_table.h"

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

// Positions are 32-bit, so no text may grow longer than this.
constexpr size_t kMaxText = 2147483647;

// Row values that bring both table markers back would repeat the expansion without end.
constexpr int kMaxPasses = 1000;

// text[1..count], the first count bytes, as the range a search may look at.
std::string_view Prefix(std::string_view text, int32_t count) { return text.substr(0, static_cast<size_t>(count)); }

TableLayout Stop(TableLayout layout, TableLayoutStep step) {
  layout.step = step;
  return layout;
}

// CR LF before each row, the first included; every row starts again from the unfilled template.
std::string FilledRows(const std::string& row_template, const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) {
    std::string filled = row_template;
    FillFieldInPlace(filled, row);
    if (filled.size() + kRowBreak.size() > kMaxText - text.size()) throw std::bad_alloc();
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

  const int32_t s = layout.region_start;
  if (s == 0) return Stop(std::move(layout), TableLayoutStep::kNoOpeningGroup);
  if (region_end < s) return Stop(std::move(layout), TableLayoutStep::kRegionEndsBeforeStart);
  layout.region = toolkit::Substring(text, s, region_end - s);
  const std::string_view region = layout.region;
  const int32_t region_length = toolkit::Length(region);

  const int32_t a = toolkit::FindText(1, region, start_marker);
  if (a == 0) return Stop(std::move(layout), TableLayoutStep::kStartMarkerOutsideRegion);
  const int32_t f = toolkit::FindText(-1, Prefix(region, a), "\\");
  const int32_t row_space = toolkit::FindText(a, Prefix(region, region_length - 1), kRowStart);
  if (row_space == 0) return Stop(std::move(layout), TableLayoutStep::kNoRowStart);
  const int32_t g = row_space + 1;
  layout.head_end = s + f - 1;
  layout.row_start = s + g - 1;

  // The head keeps the "{" of the start marker's group; the body leaves out the region's last "}".
  std::string joined = toolkit::RemoveAll(Prefix(region, f - 1), kParagraph);
  joined += toolkit::Substring(region, g, region_length - g);
  const int32_t h = toolkit::FindText(1, joined, end_marker);
  const int32_t k = h != 0 ? toolkit::FindText(-7, Prefix(joined, h), kGroupOpen) : 0;
  if (k == 0) return Stop(std::move(layout), TableLayoutStep::kNoClosingGroup);
  layout.row_template = toolkit::Substring(joined, 1, k - 1);
  return Stop(std::move(layout), TableLayoutStep::kFound);
}

std::string ExpandTable(std::string templ, std::string_view name, const std::vector<std::string>& rows,
                        int32_t* passes) {
  try {
    // A pass runs while the start marker occurs and the layout holds; each pass uses all rows.
    for (int pass = 0; pass < kMaxPasses; ++pass) {
      const TableLayout layout = FindTableLayout(templ, name);
      if (layout.step != TableLayoutStep::kFound) break;
      const std::string rows_text = FilledRows(layout.row_template, rows);
      templ = toolkit::ReplaceAll(templ, layout.region, rows_text);
      if (passes != nullptr) ++*passes;
    }
  } catch (const std::bad_alloc&) {
    // templ is the text after the last pass that finished.
  }
  return templ;
}

}  // namespace report
