// Rewriting a table for vorrel: the row that holds numbered markers gets a marker group in
// front of it that holds the start marker and " \ltrrow", and one after it that holds the end
// marker, so each copy vorrel makes is that whole row, definition included; the paragraphs
// that held the markers go, and header and total rows stay where they are, once.
#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "report/check/diagnosis/explain_layout.h"
#include "report/check/diagnosis/template_markers.h"
#include "report/check/reading/table_rows.h"
#include "report/check/reading/visible_text.h"
#include "report/check/repair/fix_steps.h"
#include "report/check/result/wording.h"
#include "report/rules/markers.h"
#include "report/rules/table_layout.h"

namespace report::check {
namespace {

bool HoldsItemMarker(std::string_view rtf) {
  const VisibleText shown(rtf);
  const std::vector<MarkerSpan> spans = FindMarkerSpans(shown.text());
  return std::any_of(spans.begin(), spans.end(), [&shown](const MarkerSpan& span) {
    return ReadMarker(std::string_view(shown.text()).substr(span.first, span.last - span.first + 1)).kind ==
           MarkerKind::kItem;
  });
}

// Takes the marker at rtf[at, at + length) out; when it was alone in its paragraph, that
// paragraph's "\par" goes too, so the paragraph no longer shows.
void RemoveMarker(std::string_view rtf, const VisibleText& shown, size_t at, size_t length,
                  std::vector<TextEdit>& edits) {
  edits.push_back({at, at + length, ""});
  // A marker that does not show (in a group that holds no text) is in no paragraph.
  const size_t first = shown.IndexAt(at);
  const size_t after = first + length;
  const std::string& text = shown.text();
  if (after >= text.size() || shown.SourceOf(first) != at || shown.SourceOf(after - 1) != at + length - 1) return;
  if ((first > 0 && text[first - 1] != '\n') || text[after] != '\n') return;
  const size_t par = shown.SourceOf(after);
  const size_t width = shown.SourceLength(after);
  const std::string_view word = rtf.substr(par, width);
  if (word == "\\par" || word == "\\par ") {
    edits.push_back({par, par + width, ""});
  }
}

// The edits that rewrite the table name, or why there are none.
// plain holds where the table and picture markers stand in plain text
// (FindLayoutMarkersInPlainText).
std::optional<std::vector<TextEdit>> TableEdits(std::string_view rtf, const VisibleText& shown, std::string_view name,
                                                const std::unordered_map<std::string, std::vector<size_t>>& plain,
                                                StepNote& why) {
  const std::string start = TableStartMarker(name);
  const std::string end = TableEndMarker(name);
  const auto in_plain = [&plain](const std::string& marker) {
    const auto found = plain.find(marker);
    return found == plain.end() ? std::vector<size_t>() : found->second;
  };
  const std::vector<size_t> starts = in_plain(start);
  const std::vector<size_t> ends = in_plain(end);
  if (starts.empty()) {
    why.offset = ends.empty() ? 0 : ends.front();
    why.text = "table " + std::string(name) + ": no start marker " + start;
    return std::nullopt;
  }
  const size_t start_at = starts.front();
  const auto after_start = std::upper_bound(ends.begin(), ends.end(), start_at);
  const size_t end_at = after_start == ends.end() ? std::string_view::npos : *after_start;
  why.offset = start_at;
  if (end_at == std::string_view::npos) {
    why.text = "table " + std::string(name) + ": no end marker " + end + " after its start marker";
    return std::nullopt;
  }
  std::vector<TableRow> rows;
  for (const TableRow& row : FindTableRows(rtf, start_at + start.size(), end_at)) {
    if (row.balanced && row.end <= end_at && HoldsItemMarker(rtf.substr(row.begin, row.end - row.begin))) {
      rows.push_back(row);
    }
  }
  if (rows.size() != 1) {
    why.text =
        "table " + std::string(name) + ": " +
        (rows.empty()
             ? "no table row between its markers holds numbered markers such as " + ItemMarker("ITEM", 1)
             : Counted(static_cast<int64_t>(rows.size()), "row") + " between its markers hold numbered markers") +
        ", so it is not clear which row to repeat; mark the one row to repeat with numbered markers";
    return std::nullopt;
  }
  const TableRow& row = rows.front();
  if (rtf.substr(0, row.begin).ends_with(std::string(kRowStart) + "}")) {
    why.text = "table " + std::string(name) + ": its row is already the row another table repeats";
    return std::nullopt;
  }
  std::vector<TextEdit> edits;
  RemoveMarker(rtf, shown, start_at, start.size(), edits);
  edits.push_back({row.begin, row.begin, std::string(kMarkerRunOpening) + start + std::string(kRowStart) + "}"});
  edits.push_back({row.end, row.end, std::string(kMarkerRunOpening) + end + "}"});
  RemoveMarker(rtf, shown, end_at, end.size(), edits);
  why.offset = row.begin;
  return edits;
}

}  // namespace

FixStep RewriteTables(std::string_view rtf) {
  FixStep step;
  const Places places(rtf);
  const std::vector<FoundMarker> markers = FindMarkers(rtf, places);
  std::optional<VisibleText> shown;
  std::optional<std::unordered_map<std::string, std::vector<size_t>>> plain;
  const size_t split = SplitMarkerCount(rtf);
  for (const TableCheck& table : CheckTables(rtf, markers, places)) {
    if (ProblemCount(table.remarks) == 0) continue;
    if (!shown) shown.emplace(rtf);
    if (!plain) plain = FindLayoutMarkersInPlainText(rtf);
    StepNote note;
    const std::optional<std::vector<TextEdit>> edits = TableEdits(rtf, *shown, table.name, *plain, note);
    if (!edits) {
      step.left.push_back(std::move(note));
      continue;
    }
    if (std::any_of(edits->begin(), edits->end(),
                    [&step](const TextEdit& edit) { return Overlaps(step.edits, edit); })) {
      step.left.push_back({note.offset, "table " + table.name + ": its markers or its row are another table's"});
      continue;
    }
    // The rewritten table must be one that vorrel finds and vorrel-check finds no fault with.
    const std::string rewritten = ApplyEdits(rtf, *edits);
    const Places rewritten_places(rewritten);
    if (ProblemCount(CheckTable(rewritten, table.name, rewritten_places).remarks) > 0 ||
        SplitMarkerCount(rewritten) > split) {
      step.left.push_back({note.offset, "table " + table.name + ": rewriting its row would still leave it faulty"});
      continue;
    }
    step.edits.insert(step.edits.end(), edits->begin(), edits->end());
    step.changes.push_back({note.offset, "table " + table.name +
                                             ": the row here is the one repeated, with its markers around it; "
                                             "the markers' own paragraphs are gone"});
  }
  return step;
}

}  // namespace report::check
