// Marker inventory and split-marker search: the raw text for what vorrel will find, the
// visible text for what the author meant.
#include "report/check/diagnosis/template_markers.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "report/check/reading/visible_text.h"
#include "report/check/reading/writer_quirks.h"
#include "report/check/result/wording.h"
#include "report/rules/markers.h"
#include "toolkit/numbers.h"
#include "toolkit/windows_code_pages.h"

namespace report::check {
// Walks the text once with MarkerSearch and adds each run of adjacent copies as one entry with its
// count, placed at the run's first copy. The same walk settles whether a search for split markers
// could be worthwhile; may_hold_split_markers may be null when the caller does not ask.
MarkerList ListMarkers(std::string_view text, const Places& places, bool* may_hold_split_markers) {
  MarkerList markers;
  MarkerList::Adding adding(markers);
  bool stops_at_markup = false;
  MarkerStep step;
  for (MarkerSearch search(text); search.Next(step);) {
    // Noted before steps without copies are skipped, because a step that found no marker can still
    // have stopped at markup.
    stops_at_markup = stops_at_markup || StopsAtMarkup(text, step);
    if (step.copies == 0) continue;
    // stop is the index of the marker's last byte, hence the + 1: first 10 and stop 17 give the 8
    // bytes of #AMOUNT#.
    adding.Add(text.substr(step.first, step.stop + 1 - step.first), places.At(static_cast<int64_t>(step.first)),
               static_cast<int64_t>(step.copies));
  }
  // The text is scanned for an escaped "#" only when the walk met no stop at markup. True means
  // only that split markers are possible.
  if (may_hold_split_markers != nullptr) *may_hold_split_markers = stops_at_markup || HoldsEscapedHash(text);
  return markers;
}

std::vector<FoundMarker> FindMarkers(std::string_view text, const Places& places) {
  const MarkerList markers = ListMarkers(text, places);
  return std::vector<FoundMarker>(markers.begin(), markers.end());
}

std::vector<std::string> NamesOf(const std::vector<FoundMarker>& markers, std::initializer_list<MarkerKind> kinds) {
  return MarkerList(markers).Names(kinds);
}

// Groups the places by marker text in one flat array. With A at offset 0, B at 10 and A at 20, the
// counts are 2 and 1, begins_ is 0, 2 and places_ is 1, 21, 11: places are 1-based and stay in
// text order within a group.
MarkerOccurrences::MarkerOccurrences(std::string_view text) : text_(text) {
  // The first pass numbers the texts and counts their places, the second puts each place in
  // its text's group: no list of all places with their texts is held.
  std::vector<uint32_t> counts;
  VisitLayoutMarkers(text, [&](size_t at, std::string_view marker) {
    // Numbers are handed out in order of first appearance, so a new text's number equals
    // counts.size() and needs one more counter.
    const uint32_t number = Take(marker, at);
    if (number == counts.size()) counts.push_back(0);
    ++counts[number];
  });
  begins_.reserve(counts.size());
  uint32_t places = 0;
  for (const uint32_t count : counts) {
    begins_.push_back(places);
    places += count;
  }
  places_.resize(places);
  // The counts are spent once begins_ is built, so their storage is reused as write positions.
  std::vector<uint32_t>& next = counts;  // where each text's next place goes
  std::copy(begins_.begin(), begins_.end(), next.begin());
  const auto text_of = [this](uint32_t i) { return Text(i); };
  VisitLayoutMarkers(text, [&](size_t at, std::string_view marker) {
    // Find is dereferenced unchecked: the first pass over the same text gave each marker a number.
    places_[next[*numbers_.Find(marker, text_of)]++] = static_cast<int32_t>(at) + 1;
  });
}

// Returns the marker's number, giving it the next one when its text is new. The first place and
// the length are stored before Add, so that text_of can already answer for the new number.
uint32_t MarkerOccurrences::Take(std::string_view marker, size_t at) {
  const auto text_of = [this](uint32_t i) { return Text(i); };
  if (const std::optional<uint32_t> number = numbers_.Find(marker, text_of)) return *number;
  firsts_.push_back(static_cast<int32_t>(at) + 1);
  lengths_.push_back(static_cast<uint32_t>(marker.size()));
  return numbers_.Add(text_of);
}

// The span points into places_, so it must not outlive this object. A text that never occurred
// gives an empty span.
std::span<const int32_t> MarkerOccurrences::Of(std::string_view marker) const {
  const std::optional<uint32_t> number = numbers_.Find(marker, [this](uint32_t i) { return Text(i); });
  if (!number) return {};
  const size_t begin = begins_[*number];
  // A group ends where the next begins, and the last one at the end of places_.
  const size_t end = *number + 1 < begins_.size() ? begins_[*number + 1] : places_.size();
  return std::span<const int32_t>(places_).subspan(begin, end - begin);
}

MarkerOccurrences FindLayoutMarkers(std::string_view text) { return MarkerOccurrences(text); }

// List items come first, then encoded markers, so the remarks follow the text's order only within
// each kind.
std::vector<Remark> WriterQuirks(std::string_view rtf, const Places& places) {
  std::vector<Remark> remarks;
  if (!MayHoldWriterQuirks(rtf)) return remarks;
  for (const ListTextGroup& group : FindListTextWithMarkers(rtf)) {
    const std::string what = "the list item at " + Where(places.At(static_cast<int64_t>(group.begin))) + " holds " +
                             ListOf(group.markers) +
                             " inside its number's group {\\listtext}, which word processors do not show, so "
                             "neither the marker nor its value shows: ";
    remarks.push_back({true, what + (group.cut == std::string_view::npos
                                         ? "type the item again as an ordinary paragraph (no \"\\tab\" ends its "
                                           "number, so vorrel-check --fix cannot tell the number from the text)"
                                         : "vorrel-check --fix moves the text out of it")});
  }
  for (const EncodedMarker& marker : FindEncodedMarkers(rtf)) {
    remarks.push_back({true, Quote(rtf.substr(marker.from, marker.to - marker.from)) + " at " +
                                 Where(places.At(static_cast<int64_t>(marker.from))) +
                                 " in a field instruction (a hyperlink's address) is " + marker.marker +
                                 " with \"%23\" for a \"#\", so vorrel never finds it: vorrel-check --fix writes it "
                                 "as " +
                                 marker.marker});
  }
  return remarks;
}

std::vector<Remark> UnwritableMarkers(std::string_view rtf, const VisibleText& shown, const Places& places) {
  std::vector<Remark> remarks;
  const int32_t code_page = shown.code_page();
  // The reason depends only on the code page, so it is worded once for all the markers: 1252 gives
  // the first wording, 932 the second.
  const std::string where =
      toolkit::IsSingleByteCodePage(code_page)
          ? "which the template's code page " + std::to_string(code_page) + " has no single byte for"
          : "and the template's code page " + std::to_string(code_page) +
                " is none of the single-byte Windows code pages (874, 1250 to 1258) that "
                "vorrel-check --fix writes such a letter in";
  for (const UnwritableMarker& marker : FindUnwritableMarkers(rtf, shown)) {
    remarks.push_back({true, Quote(marker.written, 30) + " at " + Where(places.At(static_cast<int64_t>(marker.from))) +
                                 " reads as a marker with the letter U+" + toolkit::HexText(marker.code, 4) + ", " +
                                 where +
                                 ": no data line can fill it, and --fix leaves it as it is; name the marker "
                                 "with letters of the code page"});
  }
  return remarks;
}

namespace {

// The split marker that a seen one makes: the markup is every byte of its stretch that is not
// one of its plain characters.
SplitMarker SplitFrom(std::string_view rtf, const SeenMarker& marker, bool changes_look, const Places& places) {
  // One flag per byte of the stretch. In "#AM\b OUNT#" the three bytes "\b " stay false and become
  // one piece of markup.
  std::vector<bool> own(marker.to - marker.from, false);
  SplitMarker found;
  found.text = marker.typed;
  for (const SeenMarker::Source& source : marker.chars) {
    // Only a character written as a single byte counts as the marker's own. One written longer,
    // such as \'41 for A, stays in the markup and marks the whole marker as escaped.
    if (source.width == 1) own[source.offset - marker.from] = true;
    found.escaped = found.escaped || source.width > 1;
  }
  found.changes_look = changes_look;
  // Places are asked for left to right, which reads the text once.
  found.at = places.At(static_cast<int64_t>(marker.from));
  // Collects each unbroken stretch of unowned bytes as one piece, with its place and its raw text.
  for (size_t i = 0; i < own.size();) {
    if (own[i]) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < own.size() && !own[j]) ++j;
    found.markup.push_back(
        {places.At(static_cast<int64_t>(marker.from + i)), std::string(rtf.substr(marker.from + i, j - i))});
    i = j;
  }
  // marker.to is one past the end, so the last byte is at to - 1. Asking for it last keeps the
  // left-to-right order.
  found.end = places.At(static_cast<int64_t>(marker.to) - 1);
  return found;
}

}  // namespace

// Each SplitMarker is a temporary that lives only during the call to visit, so a visitor that
// keeps it must copy it. The result is the count from VisitSeenSplitMarkers, which
// ListSplitMarkers passes on as unwritable; it is 0 when the quick test already rules split
// markers out.
size_t VisitSplitMarkers(std::string_view rtf, const Places& places,
                         const std::function<void(const SplitMarker&)>& visit) {
  if (!MayHoldSplitMarkers(rtf)) return 0;
  return VisitSeenSplitMarkers(
      rtf, [&](const SeenMarker& marker, bool changes_look) { visit(SplitFrom(rtf, marker, changes_look, places)); });
}

std::vector<SplitMarker> FindSplitMarkers(std::string_view rtf, const Places& places) {
  std::vector<SplitMarker> split;
  VisitSplitMarkers(rtf, places, [&split](const SplitMarker& marker) { split.push_back(marker); });
  return split;
}

// The list and the unwritable count come from a single pass; unwritable may be null.
SplitMarkerList ListSplitMarkers(std::string_view rtf, const Places& places, size_t* unwritable) {
  SplitMarkerList split;
  const size_t letters = VisitSplitMarkers(rtf, places, [&split](const SplitMarker& marker) { split.Add(marker); });
  if (unwritable != nullptr) *unwritable = letters;
  return split;
}

}  // namespace report::check
