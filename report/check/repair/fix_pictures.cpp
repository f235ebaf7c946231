// Picture markers given runs of their own: a marker whose replacement would take more than the
// marker gets "{" and a word before it and "}" after it, so the cut takes only that run.
#include <algorithm>
#include <map>

#include "report/check/diagnosis/explain_layout.h"
#include "report/check/diagnosis/template_markers.h"
#include "report/check/reading/visible_text.h"
#include "report/check/repair/fix_steps.h"
#include "report/rules/markers.h"
#include "report/rules/picture_cut.h"
#include "report/rules/table_layout.h"

namespace report::check {
namespace {

struct Wrap {
  TextEdit edit;
  std::string name;
};

// The picture markers of names whose cut takes the marker's run alone, by their 1-based
// position, with that cut.
std::map<int32_t, PictureStretch> CleanMarkers(std::string_view rtf, const std::vector<std::string>& names) {
  const Places places(rtf);
  std::map<int32_t, PictureStretch> clean;
  for (const std::string& name : names) {
    for (const PictureStretch& stretch : FindPicturePlaces(rtf, name).stretches) {
      if (PictureCutProblems(rtf, name, stretch, places).empty()) clean.emplace(stretch.marker, stretch);
    }
  }
  return clean;
}

// The wraps that a marker of name calls for: every marker in plain text whose cut takes more
// than its run, except one that the cut of a marker the repair cannot reach (in "\#PICTURE...",
// say) takes with it whatever it does.
void WrapsFor(std::string_view rtf, const std::string& name, const std::map<int32_t, PictureStretch>& clean,
              std::vector<Wrap>& wraps) {
  const std::string marker = PictureMarker(name);
  const std::vector<size_t> plain = FindInPlainText(rtf, marker);
  const std::vector<PictureStretch> stretches = FindPicturePlaces(rtf, name).stretches;
  for (const size_t at : plain) {
    const auto p = static_cast<int32_t>(at) + 1;
    if (clean.contains(p)) continue;
    const auto owner = std::find_if(stretches.begin(), stretches.end(), [p](const PictureStretch& stretch) {
      return stretch.first <= p && p <= stretch.last;
    });
    if (owner != stretches.end() && owner->marker != p &&
        !std::binary_search(plain.begin(), plain.end(), static_cast<size_t>(owner->marker - 1))) {
      continue;
    }
    // Markers of two names may share a "#" ("#PICTUREa#PICTUREab#"): the first one taken wins.
    const TextEdit edit{at, at + marker.size(), std::string(kMarkerRunOpening) + marker + "}"};
    std::vector<TextEdit> taken;
    for (const Wrap& wrap : wraps) taken.push_back(wrap.edit);
    if (!Overlaps(taken, edit)) wraps.push_back({edit, name});
  }
}

std::vector<TextEdit> Edits(const std::vector<Wrap>& wraps) {
  std::vector<TextEdit> edits;
  for (const Wrap& wrap : wraps) edits.push_back(wrap.edit);
  return edits;
}

// Where the byte at offset stands once the wraps are made.
size_t Moved(const std::vector<Wrap>& wraps, size_t offset) {
  size_t moved = offset;
  for (const Wrap& wrap : wraps) {
    if (wrap.edit.begin < offset) moved += wrap.edit.replacement.size() - (wrap.edit.end - wrap.edit.begin);
  }
  return moved;
}

}  // namespace

FixStep GivePicturesRuns(std::string_view rtf) {
  const std::vector<std::string> names = NamesOf(FindMarkers(rtf, Places(rtf)), {MarkerKind::kPicture});
  const std::map<int32_t, PictureStretch> clean = CleanMarkers(rtf, names);
  std::vector<Wrap> wraps;
  for (const std::string& name : names) WrapsFor(rtf, name, clean, wraps);

  // Only wraps that mend what they are for and spoil nothing are made: after them each wrapped
  // marker's cut takes its run alone, each marker whose cut did so still does, and no marker
  // text beside them reads as split. Wraps that fail are dropped until the rest hold.
  FixStep step;
  const size_t split = SplitMarkerCount(rtf);
  const auto drop = [&wraps, &step, rtf](auto fails, const char* why) {
    const size_t before = wraps.size();
    std::erase_if(wraps, [&](const Wrap& wrap) {
      if (!fails(wrap)) return false;
      step.left.push_back(
          {wrap.edit.begin, std::string(rtf.substr(wrap.edit.begin, wrap.edit.end - wrap.edit.begin)) + ": " + why});
      return true;
    });
    return wraps.size() != before;
  };
  while (!wraps.empty()) {
    const std::string wrapped = ApplyEdits(rtf, Edits(wraps));
    if (SplitMarkerCount(wrapped) > split &&
        drop([&](const Wrap& wrap) { return SplitMarkerCount(ApplyEdits(rtf, {wrap.edit})) > split; },
             "a run of its own would split the marker text beside it")) {
      continue;
    }
    const std::map<int32_t, PictureStretch> clean_after = CleanMarkers(wrapped, names);
    const auto clean_now = [&](size_t offset) { return clean_after.contains(static_cast<int32_t>(offset) + 1); };
    if (drop([&](const Wrap& wrap) { return !clean_now(Moved(wraps, wrap.edit.begin) + kMarkerRunOpening.size()); },
             "even in a run of its own its cut would take more than the marker")) {
      continue;
    }
    bool spoiled = false;
    for (const auto& [p, stretch] : clean) {
      if (clean_now(Moved(wraps, static_cast<size_t>(p - 1)))) continue;
      const auto first = static_cast<size_t>(stretch.first - 1);
      const auto last = static_cast<size_t>(stretch.last - 1);
      spoiled |= drop([&](const Wrap& wrap) { return wrap.edit.begin >= first && wrap.edit.begin <= last; },
                      "a run of its own would spoil the cut of the picture marker before it");
    }
    if (!spoiled) break;
  }
  for (const Wrap& wrap : wraps) {
    step.edits.push_back(wrap.edit);
    step.changes.push_back({wrap.edit.begin, "picture " + wrap.name + ": the marker has a run of its own now"});
  }
  return step;
}

}  // namespace report::check
