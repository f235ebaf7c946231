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
  bool operator==(const Place&) const = default;
};

// A Place in 12 bytes, for lists that keep places per picture or table: the table and picture
// layout searches give 1-based positions of 32 bits, below 2^31. Example:
// PackedPlace(Place{4, 2, 2}).Unpacked() is that Place.
struct PackedPlace {
  uint32_t offset = 0;
  int32_t line = 0;
  int32_t column = 0;

  PackedPlace() = default;
  explicit PackedPlace(const Place& place)
      : offset(static_cast<uint32_t>(place.offset)), line(place.line), column(place.column) {}
  Place Unpacked() const { return {offset, line, column}; }
};

}  // namespace report::check
