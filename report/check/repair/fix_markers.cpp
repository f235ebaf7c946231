// Joining split markers: the marker's characters stay where its first one stands, and the
// markup that came between them follows it, in the same order, so every group still matches.
#include "report/check/reading/visible_text.h"
#include "report/check/repair/fix_steps.h"
#include "report/check/result/wording.h"

namespace report::check {

size_t SplitMarkerCount(std::string_view rtf) {
  return MayHoldSplitMarkers(rtf) ? FindSeenSplitMarkers(rtf, VisibleText(rtf)).size() : 0;
}

FixStep JoinSplitMarkers(std::string_view rtf) {
  FixStep step;
  if (!MayHoldSplitMarkers(rtf)) return step;
  const VisibleText shown(rtf);
  for (const SeenMarker& marker : FindSeenSplitMarkers(rtf, shown)) {
    std::string moved;
    for (size_t i = 0; i < marker.chars.size(); ++i) {
      // What lies between a character's source and the next one's is markup.
      const size_t from = marker.chars[i].offset + marker.chars[i].width;
      const size_t to = i + 1 < marker.chars.size() ? marker.chars[i + 1].offset : from;
      moved.append(rtf.substr(from, to - from));
    }
    step.edits.push_back({marker.from, marker.to, marker.typed + moved});
    std::string what = "joined the split marker " + marker.typed;
    if (!moved.empty()) what += ", moving " + Quote(moved, 30) + " out of it";
    step.changes.push_back({marker.from, what});
  }
  return step;
}

}  // namespace report::check
