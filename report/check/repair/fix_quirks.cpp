// Mending what word processors write where readers or vorrel do not take it as typed: a list
// item's text moved out of its number's group, a marker's "%23" written as "#" again.
#include <algorithm>

#include "report/check/reading/writer_quirks.h"
#include "report/check/repair/fix_steps.h"
#include "report/check/result/wording.h"

namespace report::check {

FixStep MendWriterQuirks(std::string_view rtf) {
  FixStep step;
  if (!MayHoldWriterQuirks(rtf)) return step;
  std::vector<std::pair<TextEdit, std::string>> made;
  for (const ListTextGroup& group : FindListTextWithMarkers(rtf)) {
    const std::string markers = ListOf(group.markers);
    if (group.cut == std::string_view::npos) {
      step.left.push_back({group.begin, "left the list item holding " + markers +
                                            " inside its number's group {\\listtext}: no \"\\tab\" ends the number "
                                            "there, so the number cannot be told from the text; type the item "
                                            "again as an ordinary paragraph"});
      continue;
    }
    // The groups open at the end of the number close, the number's group with them; the text
    // after it goes on in groups of the same formatting, the outermost of which the number's
    // group's own "}" now ends.
    std::string moved(group.formatting.size(), '}');
    for (const std::string& words : group.formatting) moved += "{" + words;
    made.push_back({{group.cut, group.cut, moved},
                    "moved the text of a list item out of its number's group {\\listtext}, which readers do not "
                    "show, so that " +
                        markers + (group.markers.size() == 1 ? " shows" : " show")});
  }
  for (const EncodedMarker& marker : FindEncodedMarkers(rtf)) {
    made.push_back({{marker.from, marker.to, marker.marker},
                    "wrote " + Quote(rtf.substr(marker.from, marker.to - marker.from)) + " in a field instruction as " +
                        marker.marker + ", so that vorrel fills it"});
  }
  std::stable_sort(made.begin(), made.end(),
                   [](const auto& a, const auto& b) { return a.first.begin < b.first.begin; });
  // In order of place, an edit can only overlap the last one kept.
  std::vector<TextEdit> last_kept;
  for (auto& [edit, what] : made) {
    if (Overlaps(last_kept, edit)) continue;
    last_kept.assign(1, edit);
    step.changes.push_back({edit.begin, std::move(what)});
    step.edits.push_back(std::move(edit));
  }
  return step;
}

}  // namespace report::check
