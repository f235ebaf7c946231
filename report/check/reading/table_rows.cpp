// Table rows found with the RTF lexer: a row starts at "\trowd" and ends at the next "\row".
#include "report/check/reading/table_rows.h"

#include <cstdint>

#include "report/rules/rtf_lexer.h"

namespace report::check {
namespace {

bool IsWord(const RtfToken& token, std::string_view name) {
  return token.kind == RtfKind::kControlWord && token.name == name;
}

}  // namespace

std::vector<TableRow> FindTableRows(std::string_view rtf, size_t from, size_t to) {
  std::vector<TableRow> rows;
  RtfLexer lexer(rtf, from);
  // Counted from the start of reading, not of the text, so it can go below zero; only its
  // difference from row_depth matters.
  int64_t depth = 0;
  bool in_row = false;
  TableRow row;
  int64_t row_depth = 0;
  for (RtfToken token = lexer.Next(); token.kind != RtfKind::kEnd; token = lexer.Next()) {
    // Tested only between rows: a row that begins before the limit is read on to its "\row", even
    // past it.
    if (!in_row && token.begin >= to) break;
    if (token.kind == RtfKind::kGroupStart) ++depth;
    if (token.kind == RtfKind::kGroupEnd) --depth;
    if (!in_row) {
      if (IsWord(token, "trowd")) {
        in_row = true;
        row = {token.begin, token.end, true};
        row_depth = depth;
      }
      continue;
    }
    // Once false it stays so for this row, even if later groups bring the depth back up.
    if (depth < row_depth) row.balanced = false;
    // A second "\trowd" before the "\row" is skipped here too, so a row that repeats its
    // definition stays one row.
    if (!IsWord(token, "row")) continue;
    // Groups opened within the row close after its "\row".
    row.end = token.end;
    // In "\trowd{\cell\row}" the depth is 1 at "\row" against a row_depth of 0, so the "}" is
    // taken into the row.
    while (depth > row_depth) {
      const RtfToken next = lexer.Next();
      if (next.kind == RtfKind::kEnd) break;
      if (next.kind == RtfKind::kGroupStart) ++depth;
      if (next.kind == RtfKind::kGroupEnd) --depth;
      row.end = next.end;
    }
    rows.push_back(row);
    in_row = false;
  }
  // A "\trowd" that no "\row" follows adds no row.
  return rows;
}

size_t FindRowEnd(std::string_view rtf, size_t from, size_t to) {
  RtfLexer lexer(rtf, from);
  for (RtfToken token = lexer.Next(); token.kind != RtfKind::kEnd && token.begin < to; token = lexer.Next()) {
    if (IsWord(token, "row")) return token.begin;
  }
  return std::string_view::npos;
}

RowWords FindRowWords(std::string_view rtf) {
  RowWords words;
  RtfLexer lexer(rtf);
  for (RtfToken token = lexer.Next(); token.kind != RtfKind::kEnd; token = lexer.Next()) {
    if (IsWord(token, "trowd") && words.row_definition == std::string_view::npos) words.row_definition = token.begin;
    if (IsWord(token, "row")) {
      if (words.row_end == std::string_view::npos) words.row_end = token.begin;
      // Overwritten at each "\row", so the last one stands.
      words.last_row_end = token.end;
    }
  }
  return words;
}

}  // namespace report::check
