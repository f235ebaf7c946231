// The compact list of split markers: places of the markup kept as steps from the marker's first "#".
#include "report/check/result/split_markers.h"

#include <utility>

namespace report::check {
namespace {

// Columns are kept as Places counts them, in an int32_t that a line past 2^31 bytes wraps; the
// step from one to another is taken modulo 2^32 so that adding it back gives the same column.
int32_t Minus(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t Plus(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }

void Append(std::string& key, const void* bytes, size_t size) { key.append(static_cast<const char*>(bytes), size); }

}  // namespace

SplitMarkerList::Step SplitMarkerList::StepTo(const Place& from, const Place& to) {
  const int32_t lines = to.line - from.line;
  return Step{to.offset - from.offset, lines, lines == 0 ? Minus(to.column, from.column) : to.column};
}

Place SplitMarkerList::PlaceAfter(const Place& from, const Step& step) {
  return Place{from.offset + step.offset, from.line + step.lines,
               step.lines == 0 ? Plus(from.column, step.column) : step.column};
}

int32_t SplitMarkerList::IndexOf(std::unordered_map<std::string, int32_t>& index, std::string key, size_t size) {
  return index.emplace(std::move(key), static_cast<int32_t>(size)).first->second;
}

void SplitMarkerList::Add(const SplitMarker& marker) {
  Layout layout;
  layout.end = StepTo(marker.at, marker.end);
  layout.changes_look = marker.changes_look;
  layout.escaped = marker.escaped;
  // The layout's bytes, to find one kept already: each step and markup text with its length.
  std::string key;
  const auto add_step = [&key](const Step& step) { Append(key, &step, sizeof step); };
  add_step(layout.end);
  key += marker.changes_look ? '1' : '0';
  key += marker.escaped ? '1' : '0';
  for (const Markup& piece : marker.markup) {
    layout.markup_at.push_back(StepTo(marker.at, piece.at));
    layout.markup.push_back(piece.text);
    add_step(layout.markup_at.back());
    const size_t size = piece.text.size();
    Append(key, &size, sizeof size);
    key += piece.text;
  }
  Entry entry;
  entry.at = marker.at;
  entry.text = IndexOf(text_index_, marker.text, texts_.size());
  if (static_cast<size_t>(entry.text) == texts_.size()) texts_.push_back(marker.text);
  entry.layout = IndexOf(layout_index_, std::move(key), layouts_.size());
  if (static_cast<size_t>(entry.layout) == layouts_.size()) layouts_.push_back(std::move(layout));
  markers_.push_back(entry);
}

SplitMarker SplitMarkerList::operator[](size_t i) const {
  const Entry& entry = markers_[i];
  const Layout& layout = layouts_[static_cast<size_t>(entry.layout)];
  SplitMarker marker;
  marker.text = texts_[static_cast<size_t>(entry.text)];
  marker.at = entry.at;
  marker.end = PlaceAfter(entry.at, layout.end);
  for (size_t k = 0; k < layout.markup.size(); ++k) {
    marker.markup.push_back({PlaceAfter(entry.at, layout.markup_at[k]), layout.markup[k]});
  }
  marker.changes_look = layout.changes_look;
  marker.escaped = layout.escaped;
  return marker;
}

}  // namespace report::check
