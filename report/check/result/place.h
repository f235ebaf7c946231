// A place in a text as vorrel-check names it: a byte offset, and the line and column it falls on.
#pragma once

#include <cstdint>

namespace report::check {

// A 0-based byte offset and the 1-based line and column (in bytes) it falls on; lines end at
// each LF. Example: in "ab\ncd" the offset 4 is line 2, column 2.
struct Place {
  int64_t offset = 0;
  int32_t line = 0;
  int32_t column = 0;
};

}  // namespace report::check
