// How markers are spelt, and how a marker's text is read back: the one place for both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace report {

// The most digits an item number has: items are fewer than 2^31, so more digits spell no item.
inline constexpr size_t kLongestItemNumber = 10;

// The marker a one-item field line fills. Example: FieldMarker("NAME") == "#NAME#".
std::string FieldMarker(std::string_view key);

// The marker item n (from 1) of a list line fills: the key, then n in plain decimal digits
// (no sign, space or leading zero). Example: ItemMarker("PHONE", 2) == "#PHONE2#", so
// "#PHONE1#" never matches inside "#PHONE11#".
std::string ItemMarker(std::string_view key, size_t item);

// ItemMarker written into marker, whose storage is reused: a table's rows fill one marker
// after another without allocating.
void SpellItemMarker(std::string& marker, std::string_view key, size_t item);

// A table's markers. Example: TableStartMarker("Items") == "#TABLEItems#",
// TableEndMarker("Items") == "#ItemsTABLE#".
std::string TableStartMarker(std::string_view name);
std::string TableEndMarker(std::string_view name);

// A picture's marker. Example: PictureMarker("logo") == "#PICTURElogo#".
std::string PictureMarker(std::string_view name);

// One marker a field line looked for, and how many times it stood in the text when its
// turn came, as the filling gathers it for an explanation (vorrel-check asks, vorrel not).
// done is false for the replacement that was given up, when memory ran out or the text
// would have passed 2^31-1 bytes; its count is then 0.
struct MarkerFill {
  std::string marker;
  int32_t count = 0;
  bool done = true;
  bool operator==(const MarkerFill&) const = default;
};

enum class MarkerKind { kField, kItem, kTableStart, kTableEnd, kPicture };

// What a marker text stands for: the kind of line that fills it and the key or name it is
// spelt from, with a numbered field's item (0 for the other kinds).
struct MarkerMeaning {
  MarkerKind kind = MarkerKind::kField;
  std::string_view name;
  int64_t item = 0;
};

// Reads a marker text "#...#" back into what fills it, the spellings above undone. A name that
// ends in up to kLongestItemNumber digits without a leading zero is a numbered field. Examples:
// "#TABLEItems#" is {kTableStart, "Items"}; "#ITEM12#" is {kItem, "ITEM", 12}; "#A01#" and
// "#TABLE#" are plain fields.
MarkerMeaning ReadMarker(std::string_view marker);

// The bytes a marker's name is looked for with when a template is explained or repaired:
// letters, digits, "_", "-", "." and bytes from 128 up. (vorrel itself fills any key.)
bool IsMarkerNameByte(char c);

// A "#NAME#" in a text: the 0-based offsets of its first and last "#".
struct MarkerSpan {
  size_t first = 0;
  size_t last = 0;
};

// One stop of the search for markers: a "#" at first and the name bytes after it, which end
// at stop (the text's size when they run to its end). When a "#" ends them and they are not
// none, first to stop is a marker, and copies says how many times it stands there one copy
// after another (so a text of one marker over and over is one step); copies is 0 otherwise.
struct MarkerStep {
  size_t first = 0;
  size_t stop = 0;
  size_t copies = 0;
};

// The search for markers, left to right, none overlapping: after a marker it goes on behind
// its last copy, after any other "#" at the byte that ended its name bytes. Example: in
// "a #X##X# ## #Y" the steps are {2, 4, 2}, {9, 10, 0}, {10, 11, 0} and {12, 14, 0}.
class MarkerSearch {
 public:
  explicit MarkerSearch(std::string_view text) : text_(text), next_(text.find('#')) {}
  // The next step into step; false when no "#" is left.
  bool Next(MarkerStep& step);

 private:
  std::string_view text_;
  size_t next_;  // the next "#" to stop at, or npos
};

// Every "#NAME#" in text, left to right, none overlapping. Example: in "a #X# ## #Y#" the
// spans are {2, 4} and {9, 11}.
std::vector<MarkerSpan> FindMarkerSpans(std::string_view text);

// The markers FindMarkerSpans finds, each run of copies of one marker handed to visit as the
// span of its first copy and how many copies there are, until visit returns false: for a text
// too large to list them all.
void VisitMarkerRuns(std::string_view text, const std::function<bool(const MarkerSpan& first, size_t copies)>& visit);

}  // namespace report
