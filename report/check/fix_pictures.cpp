// Picture markers given runs of their own: a marker whose replacement would take more than the
// marker gets "{" and a word before it and "}" after it, so the cut takes only that run.
#include <algorithm>
#include <set>

#include "report/check/explain_layout.h"
#include "report/check/fix_steps.h"
#include "report/check/template_markers.h"
#include "report/rules/markers.h"
#include "report/rules/picture_cut.h"
#include "report/rules/table_layout.h"
#include "toolkit/fields.h"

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
    std::set<int32_t> clean;
    for (const PictureStretch& stretch : FindPicturePlaces(rtf, name).stretches) {
      if (PictureCutProblems(rtf, name, stretch, places).empty()) clean.insert(stretch.marker);
    }
    const int32_t length = toolkit::Length(marker);
    for (int32_t p = toolkit::FindText(1, rtf, marker); p != 0; p = toolkit::FindText(p + length, rtf, marker)) {
      if (clean.contains(p)) continue;
      const auto at = static_cast<size_t>(p - 1);
      step.edits.push_back({at, at + marker.size(), std::string(kMarkerRunOpening) + marker + "}"});
      step.changes.push_back({at, "picture " + name + ": the marker has a run of its own now"});
    }
  }
  return step;
}

}  // namespace report::check
