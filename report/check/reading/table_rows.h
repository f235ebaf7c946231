// The table rows of an RTF text as a reader sees them, each from its "\trowd" to its "\row".
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace report::check {

// One table row: rtf[begin, end), 0-based, from its "\trowd" to just after its "\row" and the
// "}" of groups opened within the row. A row in which more groups close than open, before its
// "\row", is not balanced: it cannot be moved or copied by itself.
struct TableRow {
  size_t begin = 0;
  size_t end = 0;
  bool balanced = true;
};

// The rows that begin at or after from and before to. Example: in
// "{\trowd\cellx9 a\cell\row}{\pard b\par}" the one row runs from 1 to 23.
std::vector<TableRow> FindTableRows(std::string_view rtf, size_t from, size_t to);

// Where the first "\row" control word that begins in rtf[from, to) begins, read from from on;
// npos when none does. Example: in "c:\\row 5 \row" from 0 it is 10: the "\\" is a backslash
// of the text, and "row" after it no control word.
size_t FindRowEnd(std::string_view rtf, size_t from, size_t to);

// Where the first "\trowd" and the first "\row" control words of rtf begin, npos for none.
struct RowWords {
  size_t row_definition = std::string_view::npos;
  size_t row_end = std::string_view::npos;
  size_t last_row_end = std::string_view::npos;  // just after the last "\row"
};
RowWords FindRowWords(std::string_view rtf);

}  // namespace report::check
