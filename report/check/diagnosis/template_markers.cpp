// Marker inventory and split-marker search: the raw text for what vorrel will find, the
// visible text for what the author meant.
#include "report/check/diagnosis/template_markers.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>

#include "report/check/reading/visible_text.h"
#include "report/check/reading/writer_quirks.h"
#include "report/check/result/wording.h"
#include "report/rules/markers.h"
#include "toolkit/numbers.h"
#include "toolkit/windows_code_pages.h"

namespace report::check {
namespace {

FoundMarker Classify(std::string_view text, Place at) {
  FoundMarker marker;
  marker.text = std::string(text);
  marker.at = at;
  const MarkerMeaning meaning = ReadMarker(text);
  marker.name = std::string(meaning.name);
  marker.item = meaning.item;
  marker.kind = meaning.kind;
  return marker;
}

}  // namespace

std::vector<FoundMarker> FindMarkers(std::string_view text, const Places& places) {
  const std::vector<MarkerSpan> spans = FindMarkerSpans(text);
  std::vector<FoundMarker> markers;
  markers.reserve(spans.size());  // a list of millions is not grown, and copied, by halves
  for (const MarkerSpan& span : spans) {
    markers.push_back(
        Classify(text.substr(span.first, span.last - span.first + 1), places.At(static_cast<int64_t>(span.first))));
  }
  return markers;
}

std::vector<std::string> NamesOf(const std::vector<FoundMarker>& markers, std::initializer_list<MarkerKind> kinds) {
  std::vector<std::string> names;
  std::unordered_set<std::string_view> seen;  // views of the markers' names
  for (const FoundMarker& marker : markers) {
    if (std::find(kinds.begin(), kinds.end(), marker.kind) != kinds.end() && seen.insert(marker.name).second) {
      names.push_back(marker.name);
    }
  }
  return names;
}

MarkerOccurrences FindLayoutMarkers(std::string_view text) {
  MarkerOccurrences found;
  VisitLayoutMarkers(text, [&found](size_t at, std::string_view marker) {
    found[std::string(marker)].push_back(static_cast<int32_t>(at) + 1);
  });
  return found;
}

std::vector<SplitMarker> FindSplitMarkers(std::string_view rtf, const Places& places) {
  if (!MayHoldSplitMarkers(rtf)) return {};
  return FindSplitMarkers(rtf, VisibleText(rtf), places);
}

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

std::vector<SplitMarker> FindSplitMarkers(std::string_view rtf, const VisibleText& shown, const Places& places) {
  const std::vector<SeenMarker> seen = FindSeenSplitMarkers(rtf, shown);
  const std::vector<bool> looks = ChangesLook(rtf, seen);
  std::vector<SplitMarker> split;
  for (size_t m = 0; m < seen.size(); ++m) {
    // The markup is every byte of the stretch that is not one of the marker's plain characters.
    const SeenMarker& marker = seen[m];
    std::vector<bool> own(marker.to - marker.from, false);
    SplitMarker found;
    found.text = marker.typed;
    for (const SeenMarker::Source& source : marker.chars) {
      if (source.width == 1) own[source.offset - marker.from] = true;
      found.escaped = found.escaped || source.width > 1;
    }
    found.at = places.At(static_cast<int64_t>(marker.from));
    found.end = places.At(static_cast<int64_t>(marker.to) - 1);
    found.changes_look = looks[m];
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
    split.push_back(std::move(found));
  }
  return split;
}

}  // namespace report::check
