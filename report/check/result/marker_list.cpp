// The compact list of markers: a marker text's meaning read once, copies as numbers.
#include "report/check/result/marker_list.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace report::check {

// Only text and place are passed on; kind, name and item are read again from the text by Meaning.
// Add never joins a marker to the run before it, so each one becomes its own run.
MarkerList::MarkerList(const std::vector<FoundMarker>& markers) {
  Adding adding(*this);
  for (const FoundMarker& marker : markers) adding.Add(marker.text, marker.at);
}

void MarkerList::Adding::Add(std::string_view text, const Place& at, int64_t copies) {
  // Leaving before the text is looked up keeps texts() and Names() free of a text that has no
  // copy.
  if (copies <= 0) return;
  const auto text_of = [this](uint32_t i) { return list_.texts_[i]; };
  std::optional<uint32_t> number = index_.Find(text, text_of);
  if (!number) {
    // The text goes in before its number is made, since index_ is handed text_of, which reads the
    // bytes out of texts_.
    list_.texts_.Add(text);
    number = index_.Add(text_of);
  }
  // A run's count is an int32_t: a longer run is kept as several.
  constexpr int64_t kMostCopies = std::numeric_limits<int32_t>::max();
  // Example: 3,000,000,000 copies become runs of 2,147,483,647 and 852,516,353.
  for (int64_t done = 0; done < copies;) {
    const int64_t taken = std::min(copies - done, kMostCopies);
    Run run{at, static_cast<int32_t>(*number), static_cast<int32_t>(taken)};
    // The run starts again from the first copy's place on each pass, so done counts from there.
    // CopyAt needs run.text already set, as the step is the text's length.
    run.at = list_.CopyAt(run, done);
    list_.runs_.push_back(run);
    done += taken;
  }
  list_.count_ += copies;
}

MarkerList::Adding::~Adding() {
  // Trimming waits for the end, so that adding does not reallocate for each marker. The list must
  // outlive its Adding.
  list_.texts_.ShrinkToFit();
  list_.runs_.shrink_to_fit();
}

std::vector<std::string> MarkerList::texts() const {
  std::vector<std::string> texts;
  for (size_t i = 0; i < texts_.size(); ++i) texts.emplace_back(texts_[i]);
  return texts;
}

// The place stays at its default; Between and Load set it for each copy.
FoundMarker MarkerList::Meaning(int32_t i) const {
  FoundMarker marker;
  marker.text = std::string(texts_[static_cast<size_t>(i)]);
  const MarkerMeaning meaning = ReadMarker(marker.text);
  marker.kind = meaning.kind;
  marker.name = std::string(meaning.name);
  marker.item = meaning.item;
  return marker;
}

std::vector<std::string> MarkerList::Names(std::initializer_list<MarkerKind> kinds) const {
  std::vector<std::string> names;
  toolkit::TextIndex seen;  // names by their bytes
  const auto name_of = [&names](uint32_t i) { return std::string_view(names[i]); };
  for (size_t i = 0; i < texts_.size(); ++i) {
    const MarkerMeaning meaning = ReadMarker(texts_[i]);
    // Only names already taken are in seen, so a name met first under a kind not asked for does
    // not block a later marker.
    if (std::find(kinds.begin(), kinds.end(), meaning.kind) == kinds.end() || seen.Find(meaning.name, name_of)) {
      continue;
    }
    // The name must be in names before seen.Add, because name_of reads it there by number.
    names.emplace_back(meaning.name);
    seen.Add(name_of);
  }
  return names;
}

Place MarkerList::CopyAt(const Run& run, int64_t copy) const {
  const int64_t step = copy * static_cast<int64_t>(texts_[static_cast<size_t>(run.text)].size());
  return Along(run.at, step);
}

std::vector<FoundMarker> MarkerList::Between(int64_t first, int64_t last) const {
  std::vector<FoundMarker> markers;
  // The run the offset first falls in or before: runs are in order of their first copy.
  auto run = std::upper_bound(runs_.begin(), runs_.end(), first,
                              [](int64_t offset, const Run& r) { return offset < r.at.offset; });
  // The run before may start ahead of first and still have copies that reach past it.
  if (run != runs_.begin()) --run;
  for (; run != runs_.end() && run->at.offset <= last; ++run) {
    const FoundMarker text = Meaning(run->text);
    const auto size = static_cast<int64_t>(text.text.size());
    // The copies from first on: none before the run's first.
    int64_t copy = run->at.offset >= first ? 0 : (first - run->at.offset + size - 1) / size;
    for (; copy < run->copies; ++copy) {
      const Place at = CopyAt(*run, copy);
      if (at.offset > last) break;
      markers.push_back(text);
      markers.back().at = at;
    }
  }
  return markers;
}

void MarkerList::Iterator::Load() {
  if (list_ == nullptr || run_ >= list_->runs_.size()) return;
  const Run& run = list_->runs_[run_];
  // The meaning is read at a run's first copy only; later copies change just the place. This
  // relies on operator++ setting copy_ to 0 with each new run.
  if (copy_ == 0) current_ = list_->Meaning(run.text);
  current_.at = list_->CopyAt(run, copy_);
}

MarkerList::Iterator& MarkerList::Iterator::operator++() {
  // Resetting copy_ is also what makes the walk meet end(), which is run runs_.size() with copy 0.
  // Must not be called at the end, where there is no run to read.
  if (++copy_ >= list_->runs_[run_].copies) {
    ++run_;
    copy_ = 0;
  }
  Load();
  return *this;
}

}  // namespace report::check
