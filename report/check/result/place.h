// A place in a text as vorrel-check names it: a byte offset, and the line and column it falls on.
#pragma once

#include <cstdint>
#include <optional>

namespace report::check {

// A 0-based byte offset and the 1-based line and column (in bytes) it falls on; lines end at
// each LF. Example: in "ab\ncd" the offset 4 is line 2, column 2.
struct Place {
  int64_t offset = 0;
  int32_t line = 0;
  int32_t column = 0;
  bool operator==(const Place&) const = default;
};

// The place so many bytes after at (before it when negative) on at's line, its column counted
// as Places counts one: the offset from the line's start, kept in an int32_t. Example:
// Along(Place{4, 2, 2}, 3) == Place{7, 2, 5}.
inline Place Along(const Place& at, int64_t bytes) {
  return {at.offset + bytes, at.line, static_cast<int32_t>(at.column + bytes)};
}

// How many bytes to lies after from on from's line (Along(from, bytes) == to), so that a list
// can keep to as that number; nullopt when to is before from, on another line, or 2^32 bytes
// or more on. Example: DistanceAlong(Place{4, 2, 2}, Place{7, 2, 5}) == 3.
inline std::optional<uint32_t> DistanceAlong(const Place& from, const Place& to) {
  const int64_t bytes = to.offset - from.offset;
  if (bytes < 0 || bytes > int64_t{UINT32_MAX} || Along(from, bytes) != to) return std::nullopt;
  return static_cast<uint32_t>(bytes);
}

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
