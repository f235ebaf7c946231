// How a data file is read: cut into lines at CR LF, each line's kind decided by its field 1.
#pragma once

#include <string_view>
#include <vector>

namespace report {

// What a data line is, as its field 1 decides.
enum class LineKind { kEmpty, kComment, kTable, kPicture, kField };

// What a line is, by its field 1 compared exactly. Example: KindOf("TABLE:Items:3") is kTable,
// KindOf("#:note") kComment, KindOf(":x") kEmpty, KindOf("NAME:x") kField.
LineKind KindOf(std::string_view line);

// The data text cut into lines at each "\r\n", as views into it. Example: "A:1\r\nB:2" gives
// "A:1" and "B:2"; a bare "\n" cuts nothing.
std::vector<std::string_view> DataLines(std::string_view data);

}  // namespace report
