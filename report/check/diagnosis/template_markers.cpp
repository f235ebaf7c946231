// Marker inventory and split-marker search: the raw text for what vorrel will find, the
// visible text for what the author meant.
#include "report/check/diagnosis/template_markers.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>

#include "report/check/reading/visible_text.h"
#include "report/rules/markers.h"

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
  const std::vector<SeenMarker> seen = FindSeenSplitMarkers(rtf, VisibleText(rtf));
  const std::vector<bool> looks = ChangesLook(rtf, seen);
  std::vector<SplitMarker> split;
  for (size_t m = 0; m < seen.size(); ++m) {
    // The markup is every byte of the stretch that is not one of the marker's plain characters.
    const SeenMarker& marker = seen[m];
    std::vector<bool> own(marker.to - marker.from, false);
    for (const SeenMarker::Source& source : marker.chars) {
      if (source.width == 1) own[source.offset - marker.from] = true;
    }
    SplitMarker found;
    found.text = marker.typed;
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
