// Picture markers given runs of their own: a marker whose replacement would take more than the
// marker gets "{" and a word before it and "}" after it, so the cut takes only that run.
#include <algorithm>

#include "report/check/explain_layout.h"
#include "report/check/fix_steps.h"
#include "report/check/template_markers.h"
#include "report/rules/markers.h"
#include "report/rules/picture_cut.h"
#include "report/rules/table_layout.h"

namespace report::check {

FixStep GivePicturesRuns(std::string_view rtf) {
  FixStep step;
  const Places places(rtf);
  std::vector<std::string> names;
  for (const FoundMarker& marker : FindMarkers(rtf, places)) {
    if (marker.kind == "picture" && std::find(names.begin(), names.end(), marker.name) == names.end()) {
      names.push_back(marker.name);
    }
  }
  for (const std::string& name : names) {
    const std::string marker = PictureMarker(name);
    const std::vector<size_t> plain = FindInPlainText(rtf, marker);
    const std::vector<PictureStretch> stretches = FindPicturePlaces(rtf, name).stretches;
    for (const size_t at : plain) {
      const auto p = static_cast<int32_t>(at) + 1;
      const auto owner = std::find_if(stretches.begin(), stretches.end(), [p](const PictureStretch& stretch) {
        return stretch.first <= p && p <= stretch.last;
      });
      if (owner != stretches.end()) {
        if (owner->marker == p && PictureCutProblems(rtf, name, *owner, places).empty()) continue;
        // A cut that begins at a marker the repair cannot reach (in "\#PICTUREname#", say) takes
        // this one with it, however it stands.
        if (owner->marker != p &&
            !std::binary_search(plain.begin(), plain.end(), static_cast<size_t>(owner->marker - 1))) {
          continue;
        }
      }
      // Markers of two names may share a "#" ("#PICTUREa#PICTUREab#"): the first one taken wins.
      const TextEdit edit{at, at + marker.size(), std::string(kMarkerRunOpening) + marker + "}"};
      if (Overlaps(step.edits, edit)) continue;
      step.edits.push_back(edit);
      step.changes.push_back({at, "picture " + name + ": the marker has a run of its own now"});
    }
  }
  // A run put around a marker whose "#" a neighbouring "#name" shares would split that one.
  const size_t split = SplitMarkerCount(rtf);
  if (step.edits.empty() || SplitMarkerCount(ApplyEdits(rtf, step.edits)) <= split) return step;
  FixStep kept;
  for (size_t i = 0; i < step.edits.size(); ++i) {
    if (SplitMarkerCount(ApplyEdits(rtf, {step.edits[i]})) > split) {
      const TextEdit& edit = step.edits[i];
      kept.left.push_back({edit.begin, std::string(rtf.substr(edit.begin, edit.end - edit.begin)) +
                                           ": a run of its own would split the marker text beside it"});
      continue;
    }
    kept.edits.push_back(step.edits[i]);
    kept.changes.push_back(step.changes[i]);
  }
  return kept;
}

}  // namespace report::check
