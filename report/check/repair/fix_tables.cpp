// Rewriting a table for vorrel: the rows that hold numbered markers (one, or a record of several)
// get a marker paragraph in front that holds the start marker and " \ltrrow", and one after
// them that holds the end marker, so each copy vorrel makes is those whole rows, definitions
// included; the places that held the markers lose them, and header and total rows stay, once.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "report/check/diagnosis/explain_layout.h"
#include "report/check/diagnosis/template_markers.h"
#include "report/check/reading/table_rows.h"
#include "report/check/reading/visible_text.h"
#include "report/check/repair/fix_steps.h"
#include "report/check/result/wording.h"
#include "report/rules/markers.h"
#include "report/rules/rtf_lexer.h"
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

// True when a reader sees nothing of rtf[from, to) but line breaks and, once, the marker.
bool ShowsOnlyMarker(const VisibleText& shown, size_t from, size_t to, size_t marker_at, std::string_view marker) {
  if (marker_at < from || marker_at + marker.size() > to) return false;
  const size_t first = shown.IndexAt(from);
  const size_t last = shown.IndexAt(to);
  const size_t marker_first = shown.IndexAt(marker_at);
  const std::string& text = shown.text();
  for (size_t i = first; i < last; ++i) {
    if (i == marker_first) {
      i += marker.size() - 1;
      continue;
    }
    if (text[i] != '\n') return false;
  }
  return marker_first < last;
}

// Takes out the marker at rtf[at, at + length) that stands alone between two table rows, in
// rtf[from, to), with every paragraph end there: a writer that split the table at the marker's
// paragraph has its table in one piece again. When the stretch holds nothing but paragraphs
// and whole groups, as where AbiWord ends the first part of the table and begins the next, it
// goes as a whole, so that AbiWord too reads the rows as one table again.
void RemoveMarkerBetweenRows(std::string_view rtf, const VisibleText& shown, size_t from, size_t to, size_t at,
                             size_t length, std::vector<TextEdit>& edits) {
  std::vector<TextEdit> ends;
  for (size_t i = shown.IndexAt(from); i < shown.IndexAt(to); ++i) {
    if (shown.text()[i] != '\n') continue;
    const size_t par = shown.SourceOf(i);
    const size_t width = shown.SourceLength(i);
    const std::string_view word = rtf.substr(par, width);
    if (word == "\\par" || word == "\\par ") ends.push_back({par, par + width, ""});
  }
  const size_t line_breaks =
      static_cast<size_t>(std::count(shown.text().begin() + static_cast<std::ptrdiff_t>(shown.IndexAt(from)),
                                     shown.text().begin() + static_cast<std::ptrdiff_t>(shown.IndexAt(to)), '\n'));
  if (ends.size() == line_breaks && GroupBalance(rtf.substr(from, to - from)) == 0) {
    edits.push_back({from, to, ""});
    return;
  }
  edits.push_back({at, at + length, ""});
  edits.insert(edits.end(), ends.begin(), ends.end());
}

// Where the "\row" of the table row before rtf[at] ends, 0 when there is none.
size_t RowEndBefore(std::string_view rtf, size_t at) {
  constexpr std::string_view kRowWord = "\\row";
  for (size_t p = rtf.rfind(kRowWord, at); p != std::string_view::npos && p > 0; p = rtf.rfind(kRowWord, p - 1)) {
    if (FindRowEnd(rtf, p, p + 1) == p) return p + kRowWord.size();
  }
  return 0;
}

// The indices of the rows, all before end_at, that hold numbered markers.
std::vector<size_t> Numbered(std::string_view rtf, const std::vector<TableRow>& rows, size_t end_at) {
  std::vector<size_t> numbered;
  for (size_t i = 0; i < rows.size(); ++i) {
    const TableRow& row = rows[i];
    if (row.balanced && row.end <= end_at && HoldsItemMarker(rtf.substr(row.begin, row.end - row.begin))) {
      numbered.push_back(i);
    }
  }
  return numbered;
}

// The table row in whose first cell the marker at rtf[at] stands, as LibreOffice leaves a
// marker that stood in front of the row (it keeps no text between table rows): at the cell's
// start, or after text the author wrote there since, which stays in the cell.
std::optional<TableRow> RowWithMarkerInFirstCell(std::string_view rtf, size_t at) {
  const std::vector<TableRow> rows = FindTableRows(rtf, RowEndBefore(rtf, at), at);
  if (rows.empty() || rows.back().end <= at) return std::nullopt;
  RtfLexer lexer(rtf, rows.back().begin);
  for (RtfToken token = lexer.Next(); token.kind != RtfKind::kEnd && token.begin < at; token = lexer.Next()) {
    if (token.kind == RtfKind::kControlWord && token.name == "cell") return std::nullopt;
  }
  return rows.back();
}

// The edits that rewrite the table name, or why there are none.
// plain holds where the table and picture markers stand in plain text
// (FindLayoutMarkersInPlainText).
std::optional<std::vector<TextEdit>> TableEdits(std::string_view rtf, const VisibleText& shown, std::string_view name,
                                                const Places& places,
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
    why.text =
        "table " + std::string(name) + ": no end marker " + end + " after its start marker; " + EndMarkerAdvice(end);
    return std::nullopt;
  }
  // The record: the rows between the markers that hold numbered markers, which must stand
  // next to one another, with nothing a reader sees between them. The row in whose first cell
  // the start marker stands is the first one looked at.
  std::optional<TableRow> holder = RowWithMarkerInFirstCell(rtf, start_at);
  std::vector<TableRow> rows = FindTableRows(rtf, holder ? holder->begin : start_at + start.size(), end_at);
  std::vector<size_t> numbered = Numbered(rtf, rows, end_at);
  // Text before the marker in its cell makes that row the marker's only when the rows from
  // there hold numbered markers; otherwise the author put the marker there, in front of the
  // rows after it (or of a table nested in that cell), which are looked at as for any other.
  if (holder && numbered.empty() && !VisibleText(rtf.substr(holder->begin, start_at - holder->begin)).text().empty()) {
    holder.reset();
    rows = FindTableRows(rtf, start_at + start.size(), end_at);
    numbered = Numbered(rtf, rows, end_at);
  }
  // A table nested in a cell of another has rows of its own, which end with "\nestrow".
  bool nested = false;
  if (numbered.empty() && !holder) {
    std::vector<TableRow> inner = FindNestedRows(rtf, start_at + start.size(), end_at);
    std::vector<size_t> inner_numbered = Numbered(rtf, inner, end_at);
    if (!inner_numbered.empty() || rows.empty()) {
      rows = std::move(inner);
      numbered = std::move(inner_numbered);
      nested = !numbered.empty();
    }
  }
  if (rows.empty()) {
    why.text = "table " + std::string(name) + ": there is no table between its markers; " + NoTableAdvice();
    return std::nullopt;
  }
  if (numbered.empty()) {
    why.text = "table " + std::string(name) + ": no table row between its markers holds numbered markers such as " +
               ItemMarker("ITEM", 1) +
               ", so it is not clear which row to repeat; mark the row to repeat with numbered markers";
    return std::nullopt;
  }
  for (size_t k = 1; k < numbered.size(); ++k) {
    const TableRow& before = rows[numbered[k - 1]];
    const TableRow& after = rows[numbered[k]];
    if (numbered[k] != numbered[k - 1] + 1 ||
        !VisibleText(rtf.substr(before.end, after.begin - before.end)).text().empty()) {
      why.text = "table " + std::string(name) + ": the rows at " +
                 Where(places.At(static_cast<int64_t>(before.begin))) + " and " +
                 Where(places.At(static_cast<int64_t>(after.begin))) +
                 " hold numbered markers but are not next to one another, so it is not clear which rows to repeat; "
                 "the rows repeated together must follow one another, with nothing between them";
      return std::nullopt;
    }
  }
  const size_t first = rows[numbered.front()].begin;
  const size_t last = rows[numbered.back()].end;
  if (rtf.substr(0, first).ends_with(std::string(kRowStart) + "}")) {
    why.text = "table " + std::string(name) + ": its row is already the row another table repeats";
    return std::nullopt;
  }
  std::vector<TextEdit> edits;
  // The space that the repair once wrote after a start marker, in the marker's own group, is
  // text once a writer has moved the marker into a cell.
  const size_t start_length = start.size() + (holder && rtf.substr(start_at + start.size(), 1) == " " ? 1 : 0);
  if (holder || nested) {
    RemoveMarker(rtf, shown, start_at, start_length, edits);
  } else if (const size_t before = RowEndBefore(rtf, start_at);
             before != 0 && ShowsOnlyMarker(shown, before, first, start_at, start)) {
    RemoveMarkerBetweenRows(rtf, shown, before, first, start_at, start.size(), edits);
  } else {
    RemoveMarker(rtf, shown, start_at, start.size(), edits);
  }
  // Each marker in a paragraph of its own, out of the table (in the outer cell for a nested
  // one), which word processors keep where it is when they save the template again; the
  // paragraph itself is in what vorrel replaces.
  const std::string paragraph = nested ? "\\pard\\intbl" : "\\pard";
  edits.push_back(
      {first, first, paragraph + std::string(kMarkerRunOpening) + start + "\\par" + std::string(kRowStart) + "}"});
  edits.push_back({last, last, paragraph + std::string(kMarkerRunOpening) + end + "\\par }"});
  if (nested) {
    RemoveMarker(rtf, shown, end_at, end.size(), edits);
    why.offset = first;
    why.text =
        "the row here, in a table nested in another table's cell, is the one repeated, between the table's "
        "markers in paragraphs of their own";
    return edits;
  }
  const size_t next_row = rtf.find("\\trowd", end_at);
  if (next_row != std::string_view::npos && ShowsOnlyMarker(shown, last, next_row, end_at, end)) {
    RemoveMarkerBetweenRows(rtf, shown, last, next_row, end_at, end.size(), edits);
  } else {
    RemoveMarker(rtf, shown, end_at, end.size(), edits);
  }
  why.offset = first;
  why.text = (numbered.size() == 1 ? "the row here is the one repeated"
                                   : "the " + Counted(static_cast<int64_t>(numbered.size()), "row") +
                                         " from here are repeated together, one record per row line") +
             std::string(", between the table's markers in paragraphs of their own");
  return edits;
}

// The stretch of rtf[begin, end) that a table's edits change, widened to whole paragraphs
// (cells, rows) as a reader sees them, since no marker a reader sees runs across a paragraph's
// end, then until no marker text of the file runs across either end, with one byte more after
// it: the marker searches and the layout search, which stops a byte before its text's end,
// read the stretch as they read the whole text there. shown is rtf as a reader sees it.
std::pair<size_t, size_t> StretchOf(std::string_view rtf, const VisibleText& shown,
                                    const std::vector<TextEdit>& edits) {
  const auto in_marker = [](char c) { return c == '#' || IsMarkerNameByte(c); };
  size_t begin = rtf.size();
  size_t end = 0;
  for (const TextEdit& edit : edits) {
    begin = std::min(begin, edit.begin);
    end = std::max(end, edit.end);
  }
  const std::string& text = shown.text();
  const size_t first = shown.IndexAt(begin);
  const size_t line_before = first == 0 ? std::string::npos : text.rfind('\n', first - 1);
  begin = line_before == std::string::npos
              ? 0
              : std::min(begin, shown.SourceOf(line_before) + shown.SourceLength(line_before));
  const size_t line_after = text.find('\n', shown.IndexAt(end));
  end = line_after == std::string::npos ? rtf.size() : std::max(end, shown.SourceOf(line_after));
  while (begin > 0 && in_marker(rtf[begin - 1])) --begin;
  if (end < rtf.size()) ++end;
  while (end < rtf.size() && in_marker(rtf[end])) ++end;
  return {begin, end};
}

// True when the table rewritten by edits is one that vorrel finds and vorrel-check finds no
// fault with, and the rewrite splits no marker text. shown is rtf as a reader sees it,
// occurrences where the table and picture markers stand in it (FindLayoutMarkers). The
// rewrite is looked at in the stretch it changes alone, so that each table costs its own
// stretch, not a copy of the whole text. The whole text is rewritten and checked only where
// the stretch alone would read otherwise: where the table's first start or end marker stands
// before it (where the layout search begins), or where a reader would see other text in it
// than in the whole text (a group that holds no text, opened before it, goes on there).
bool RewriteHolds(std::string_view rtf, const VisibleText& shown, const std::vector<TextEdit>& edits,
                  std::string_view name, const MarkerOccurrences& occurrences) {
  const std::pair<size_t, size_t> stretch = StretchOf(rtf, shown, edits);
  const size_t begin = stretch.first;
  const size_t end = stretch.second;
  const auto first_before = [&occurrences, begin](const std::string& marker) {
    const std::span<const int32_t> places = occurrences.Of(marker);
    return !places.empty() && static_cast<size_t>(places.front() - 1) < begin;
  };
  std::string_view before = rtf.substr(begin, end - begin);
  const size_t first_shown = shown.IndexAt(begin);
  const bool alone = !first_before(TableStartMarker(name)) && !first_before(TableEndMarker(name)) &&
                     VisibleText(before).text() ==
                         std::string_view(shown.text()).substr(first_shown, shown.IndexAt(end) - first_shown);
  std::string rewritten;
  if (alone) {
    std::vector<TextEdit> within = edits;
    for (TextEdit& edit : within) {
      edit.begin -= begin;
      edit.end -= begin;
    }
    rewritten = ApplyEdits(before, std::move(within));
  } else {
    before = rtf;
    rewritten = ApplyEdits(rtf, edits);
  }
  return ProblemCount(RemarksOf(CheckTable(rewritten, name, Places(rewritten))[0])) == 0 &&
         SplitMarkerCount(rewritten) <= SplitMarkerCount(before);
}

}  // namespace

FixStep RewriteTables(std::string_view rtf) {
  FixStep step;
  const Places places(rtf);
  const std::vector<FoundMarker> markers = FindMarkers(rtf, places);
  std::optional<VisibleText> shown;
  std::optional<std::unordered_map<std::string, std::vector<size_t>>> plain;
  std::optional<MarkerOccurrences> occurrences;
  TouchedBytes touched;
  const TableList tables = CheckTables(rtf, markers, places);
  for (size_t i = 0; i < tables.size(); ++i) {
    const TableCheck table = tables[i];
    if (ProblemCount(RemarksOf(table)) == 0) continue;
    if (!shown) shown.emplace(rtf);
    if (!plain) plain = FindLayoutMarkersInPlainText(rtf);
    StepNote note;
    const std::optional<std::vector<TextEdit>> edits = TableEdits(rtf, *shown, table.name, places, *plain, note);
    if (!edits) {
      step.left.push_back(std::move(note));
      continue;
    }
    if (std::any_of(edits->begin(), edits->end(),
                    [&touched](const TextEdit& edit) { return touched.Overlaps(edit); })) {
      step.left.push_back(
          {note.offset, "table " + std::string(table.name) + ": its markers or its row are another table's"});
      continue;
    }
    if (!occurrences) occurrences = FindLayoutMarkers(rtf);
    if (!RewriteHolds(rtf, *shown, *edits, table.name, *occurrences)) {
      step.left.push_back(
          {note.offset, "table " + std::string(table.name) + ": rewriting its row would still leave it faulty"});
      continue;
    }
    for (const TextEdit& edit : *edits) touched.Take(edit);
    step.edits.insert(step.edits.end(), edits->begin(), edits->end());
    step.changes.push_back({note.offset, "table " + std::string(table.name) + ": " + note.text});
  }
  return step;
}

}  // namespace report::check
