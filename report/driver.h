// The run driver: checks the three names, walks the data lines and writes the report.
//
// Exhausted memory is met at three levels. Each operation a line hands the template to
// (FillField, ExpandTable, EmbedPicture) catches it itself and gives the template back as it
// stood before its failed step; reading and writing a whole file give empty text or false.
// The walk catches it once per line: the line does nothing more, and the walk goes on after
// the line's rows, which are known without memory. RunReport catches it once around reading
// the inputs, cutting the data and writing the report: nothing is written. main() is the last
// net, so vorrel always ends with exit code 0.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/fill_field.h"

namespace report {

// What a data line is, as its field 1 decides.
enum class LineKind { kEmpty, kComment, kTable, kPicture, kField };

// What the walk did with one data line. vorrel only moves on by rows; the template
// checker explains the rest to the template's author.
struct LineOutcome {
  LineKind kind = LineKind::kEmpty;
  bool applied = false;   // the line's operation was called
  int32_t row_count = 0;  // a table line's count as read and rounded
  int32_t rows = 0;       // lines after this one used up as the table's rows
  std::string name;       // a table or picture name, trimmed
  std::string path;       // a picture path as handed to EmbedPicture
  // Only when explaining: each marker a field line replaced, a table's passes (and whether
  // one was given up, memory or the 2^31-1 byte bound being reached) and the places a
  // picture went into.
  std::vector<MarkerFill> fills;
  int32_t passes = 0;
  bool table_gave_up = false;
  int32_t places = 0;
};

// What a line is, by its field 1 compared exactly.
LineKind KindOf(std::string_view line);

// The data text cut into lines at each "\r\n", as views into it.
std::vector<std::string_view> DataLines(std::string_view data);

// How many lines after lines[index] the walk passes over as its rows: a table line's, 0 for
// every other line. Needs no memory.
size_t RowsTaken(std::span<const std::string_view> lines, size_t index);

// What lines[index] is and what it asks for (kind; a table's count, rows and name; a picture's
// name and path), read without handing it to its operation.
LineOutcome ReadLine(std::span<const std::string_view> lines, size_t index);

// Hands lines[index] to its operation, which changes templ. With explain the operations
// also say what they replaced (fills, passes, places); the text they leave is the same.
LineOutcome ApplyLine(std::string& templ, std::span<const std::string_view> lines, size_t index, bool explain = false);

// The template after every line of the data text has been handed to its operation.
// A line that runs out of memory does nothing more; std::bad_alloc comes through only when
// the data text cannot be cut into lines.
std::string ApplyData(std::string templ, std::string_view data);

// The whole run over arguments: data file, template and report (later ones ignored).
// Nothing is written unless every check passes and both inputs read; always returns 0.
int RunReport(const std::vector<std::string>& arguments);

}  // namespace report
