// The picture cut: where each marker's replacement begins and ends, found by text search.
#include "report/rules/picture_cut.h"

#include <algorithm>
#include <string>

#include "report/rules/markers.h"
#include "toolkit/fields.h"

namespace report {

namespace {

// A flat text as the picture search reads it.
class FlatPictureText final : public PictureText {
 public:
  explicit FlatPictureText(std::string_view text) : text_(text) {}
  int32_t BraceFrom(int32_t from) const override { return toolkit::FindText(from, text_, "}"); }
  int32_t BackslashIn(int32_t from, int32_t to) const override {
    const std::string_view look_back = text_.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1));
    const int32_t found = toolkit::FindText(-1, look_back, "\\");
    return found == 0 ? 0 : from + found - 1;
  }

 private:
  std::string_view text_;
};

// Each search goes on after the "}" just replaced, which is where a marker-by-marker
// replacement would go on after the group put in its place. next_marker(from) is the first
// marker at or after the 1-based from, 0 when none.
template <typename NextMarker>
PicturePlaces FindPlaces(const PictureText& text, std::string_view name, NextMarker next_marker) {
  const std::string marker = PictureMarker(name);
  PicturePlaces places;
  std::vector<PictureStretch>& stretches = places.stretches;
  int32_t from = 1;
  int32_t back_limit = 1;  // the backward search for "\" need not look before this
  while (true) {
    const int32_t marker_at = next_marker(from);
    if (marker_at == 0) break;
    const int32_t brace_at = text.BraceFrom(marker_at);
    if (brace_at == 0) {
      places.unclosed = marker_at;  // nothing closes this marker: leave the rest of the text alone
      break;
    }
    const int32_t backslash_at = text.BackslashIn(back_limit, marker_at);
    if (backslash_at != 0) {
      stretches.push_back({marker_at, backslash_at, brace_at, 0});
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

// The markers in order, as FindText finds them from any position.
PicturePlaces FindPicturePlaces(const PictureText& text, std::string_view name, std::span<const int32_t> markers) {
  return FindPlaces(text, name, [markers](int32_t from) {
    const auto next = std::lower_bound(markers.begin(), markers.end(), from);
    return next == markers.end() ? 0 : *next;
  });
}

PicturePlaces FindPicturePlaces(std::string_view text, std::string_view name) {
  const std::string marker = PictureMarker(name);
  return FindPlaces(FlatPictureText(text), name, [&](int32_t from) { return toolkit::FindText(from, text, marker); });
}

PicturePlaces FindPicturePlaces(std::string_view text, std::string_view name, std::span<const int32_t> markers) {
  return FindPicturePlaces(FlatPictureText(text), name, markers);
}

}  // namespace report
