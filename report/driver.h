// The run driver: checks the three names, walks the data lines (which an observer may watch), writes the report.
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

#include "report/embed_picture.h"
#include "report/expand_table.h"
#include "report/fill_field.h"
#include "report/rules/data_lines.h"

namespace report {

// What a data line asks for, read from the line alone: nothing is handed to an operation.
struct LineRequest {
  LineKind kind = LineKind::kEmpty;
  std::string_view key;    // field 1 as written (a field line's key), a view into the line
  std::string_view count;  // a table line's field 3 as written, a view into the line
  std::string_view value;  // a field line's field 2, the value FillField fills in, a view into the line
  std::string_view cut;    // a field line's text after its second ":", which no marker gets
  int32_t row_count = 0;   // a table line's count as read and rounded
  int32_t rows = 0;        // lines after this one taken as the table's rows (RowsTaken)
  std::string name;        // a table or picture name, trimmed
  std::string path;        // a picture path as handed to EmbedPicture
};

// What a line's operation did, gathered only for an observer of the walk (vorrel moves on by
// the request's rows alone). A field line's fills carry how many times each marker stood in
// the text, so nobody needs to search the text again to know what the line filled.
struct LineOutcome {
  bool applied = false;        // the line's operation was called
  bool out_of_memory = false;  // memory ran out: the line did nothing more
  std::vector<MarkerFill> fills;
  TableSeen table;
  PictureSeen picture;
};

// A line of the walk as an observer is shown it: with its rows, and where it stands.
struct WalkLine {
  std::span<const std::string_view> lines;  // the line, then the rows it takes (a table line's)
  size_t index = 0;                         // the line's 0-based index among the data text's lines
  size_t count = 0;                         // how many lines the data text has (DataLineCount)
};

// Shown each line of the walk after its operation, with the request and the outcome. What it
// throws comes through ApplyData.
class WalkObserver {
 public:
  virtual ~WalkObserver() = default;
  virtual void Line(const WalkLine& line, const LineRequest& request, const LineOutcome& outcome) = 0;
};

// How many lines after lines[index] the walk passes over as its rows: a table line's, 0 for
// every other line. Needs no memory. Example: in "TABLE:T:5", "R:1", "R:2" the table line
// takes 2 (no more lines follow); without a name ("TABLE::5") it takes none.
size_t RowsTaken(std::span<const std::string_view> lines, size_t index);

// How many lines after line, a table line with lines_after lines after it, the walk passes over
// as its rows. Needs no memory. Example: TableRowsAfter("TABLE:T:5", 2) == 2.
size_t TableRowsAfter(std::string_view line, size_t lines_after);

// Hands lines[index] to the operation its request names (FillField, ExpandTable, EmbedPicture),
// which changes templ, the flat text; with outcome the operation also says what it did.
void ApplyLine(std::string& templ, std::span<const std::string_view> lines, size_t index, const LineRequest& request,
               LineOutcome* outcome);

// What lines[index] asks for. Example: the line PICTURE: logo :C:\p.png asks for the picture "logo"
// from the path "C:\p.png" (field 4 joined back on with its ":").
LineRequest ReadLine(std::span<const std::string_view> lines, size_t index);

// The template after every line of the data text has been handed to its operation, one line
// after another with a table line's rows passed over. A line that runs out of memory does
// nothing more. Field, table and picture lines are done through one index of the text
// (FieldLines), with the same bytes as doing each on the flat text. With an observer the
// operations also gather what they did (the text they leave is the same), and the observer is
// shown every line. The data text is read a line at a time, with no list of its lines.
// std::bad_alloc comes through only when room for one line cannot be had, or from the
// observer.
std::string ApplyData(std::string templ, std::string_view data, WalkObserver* observer = nullptr);

// The whole run over arguments: data file, template and report (later ones ignored).
// Nothing is written unless every check passes and both inputs read; always returns 0.
int RunReport(const std::vector<std::string>& arguments);

}  // namespace report
