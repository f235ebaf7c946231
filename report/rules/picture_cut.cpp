// The picture cut: where each marker's replacement begins and ends, found by text search.
#include "report/rules/picture_cut.h"

#include <algorithm>
#include <string>

#include "report/rules/markers.h"
#include "toolkit/fields.h"

namespace report {

namespace {

// Each search goes on after the "}" just replaced, which is where a marker-by-marker
// replacement would go on after the group put in its place. next_marker(from) is the first
// marker at or after the 1-based from, 0 when none.
template <typename NextMarker>
PicturePlaces FindPlaces(std::string_view text, std::string_view name, NextMarker next_marker) {
  const std::string marker = PictureMarker(name);
  PicturePlaces places;
  std::vector<PictureStretch>& stretches = places.stretches;
  int32_t from = 1;
  int32_t back_limit = 1;  // the backward search for "\" need not look before this
  while (true) {
    const int32_t marker_at = next_marker(from);
    if (marker_at == 0) break;
    const int32_t brace_at = toolkit::FindText(marker_at, text, "}");
    if (brace_at == 0) {
      places.unclosed = marker_at;  // nothing closes this marker: leave the rest of the text alone
      break;
    }
    const std::string_view look_back = text.substr(back_limit - 1, marker_at - back_limit + 1);
    const int32_t backslash_in_look_back = toolkit::FindText(-1, look_back, "\\");
    if (backslash_in_look_back != 0) {
      stretches.push_back({marker_at, back_limit + backslash_in_look_back - 1, brace_at, 0});
    } else if (!stretches.empty()) {
      // The last "\" before this marker is the one inside the group just put in.
      stretches.back().last = brace_at;
      ++stretches.back().cut_groups;
    } else {
      // No "\" anywhere before it: this marker stays, and the text up to it holds none.
      back_limit = marker_at;
      from = marker_at + toolkit::Length(marker);
      continue;
    }
    back_limit = brace_at + 1;
    from = brace_at + 1;
  }
  return places;
}

}  // namespace

PicturePlaces FindPicturePlaces(std::string_view text, std::string_view name) {
  const std::string marker = PictureMarker(name);
  return FindPlaces(text, name, [&](int32_t from) { return toolkit::FindText(from, text, marker); });
}

PicturePlaces FindPicturePlaces(std::string_view text, std::string_view name, std::span<const int32_t> markers) {
  return FindPlaces(text, name, [markers](int32_t from) {
    const auto next = std::lower_bound(markers.begin(), markers.end(), from);
    return next == markers.end() ? 0 : *next;
  });
}

}  // namespace report
