// How a data file is read: cut into lines at CR LF, each line's kind decided by its field 1.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "toolkit/fields.h"

namespace report {

// What a data line is, as its field 1 decides.
enum class LineKind { kEmpty, kComment, kTable, kPicture, kField };

// What a line is, by its field 1 compared exactly. Example: KindOf("TABLE:Items:3") is kTable,
// KindOf("#:note") kComment, KindOf(":x") kEmpty, KindOf("NAME:x") kField.
LineKind KindOf(std::string_view line);

// The data text cut into lines at each "\r\n", as views into it. Example: "A:1\r\nB:2" gives
// "A:1" and "B:2"; a bare "\n" cuts nothing.
std::vector<std::string_view> DataLines(std::string_view data);

// How many lines DataLines cuts the data text into, counted without a list of them (at least 1).
// Example: DataLineCount("A:1\r\nB:2\r\n") == 3.
size_t DataLineCount(std::string_view data);

// The lines DataLines cuts, read one by one as views into the data text, with no list of them:
// a data file of millions of short lines costs nothing per line.
// Example: DataLineReader r("A:1\r\nB:2"); r.Next() == "A:1"; r.HasMore(); r.Next() == "B:2"; !r.HasMore().
class DataLineReader {
 public:
  explicit DataLineReader(std::string_view data);
  bool HasMore() const { return reader_.HasMore(); }
  std::string_view Next() { return reader_.Next(); }

 private:
  toolkit::FieldReader reader_;
};

}  // namespace report
