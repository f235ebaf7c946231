// Marker spellings, and the reading of a marker text back into its kind and name.
#include "report/rules/markers.h"

#include <charconv>
#include <cstring>
#include <limits>

#include "toolkit/fields.h"

namespace report {
namespace {

// Spells markers from keys and names, reads a marker back into its parts, and finds markers in a
// text. MarkerSearch::Next does the scanning; VisitMarkerRuns drives it and passes on the steps
// that are markers, and FindMarkerSpans spreads those runs into single spans.
constexpr std::string_view kTable = "TABLE";
constexpr std::string_view kPicture = "PICTURE";

std::string Enclosed(std::string_view first, std::string_view second) {
  std::string marker;
  marker.reserve(first.size() + second.size() + 2);
  return marker.append("#").append(first).append(second).append("#");
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string FieldMarker(std::string_view key) { return Enclosed(key, ""); }

// The key must not be a view into marker, which is resized and overwritten while the key is still
// being read.
void SpellItemMarker(std::string& marker, std::string_view key, size_t item) {
  // A 64-bit size_t has at most 20 digits, so to_chars has room and its error code needs no look.
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, item);
  const auto count = static_cast<size_t>(end.ptr - digits);
  // Written in place, in storage the previous marker left: a table spells three per row.
  marker.resize(key.size() + count + 2);
  char* const out = marker.data();
  out[0] = '#';
  // An empty view may hold a null pointer, which memcpy must not be given even for no bytes.
  if (!key.empty()) std::memcpy(out + 1, key.data(), key.size());
  std::memcpy(out + 1 + key.size(), digits, count);
  out[marker.size() - 1] = '#';
}

std::string ItemMarker(std::string_view key, size_t item) {
  std::string marker;
  SpellItemMarker(marker, key, item);
  return marker;
}

std::string TableStartMarker(std::string_view name) { return Enclosed(kTable, name); }
std::string TableEndMarker(std::string_view name) { return Enclosed(name, kTable); }
std::string PictureMarker(std::string_view name) { return Enclosed(kPicture, name); }

MarkerMeaning ReadMarker(std::string_view marker) {
  // The marker must come with both "#"; "##" leaves an empty name, which ends as a plain field.
  const std::string_view name = marker.substr(1, marker.size() - 2);
  // The order of the tests decides doubtful names: "#TABLEATABLE#" starts table "ATABLE" rather
  // than ending "TABLEA", and "#TABLEItems2#" is no numbered field.
  if (name.size() > kTable.size() && name.starts_with(kTable)) {
    return {MarkerKind::kTableStart, name.substr(kTable.size())};
  }
  if (name.size() > kTable.size() && name.ends_with(kTable)) {
    return {MarkerKind::kTableEnd, name.substr(0, name.size() - kTable.size())};
  }
  if (name.size() > kPicture.size() && name.starts_with(kPicture)) {
    return {MarkerKind::kPicture, name.substr(kPicture.size())};
  }
  size_t digits = name.size();
  while (digits > 0 && IsDigit(name[digits - 1])) --digits;
  const std::string_view number = name.substr(digits);
  // A name of digits alone, as in "#12#", has no key before its number and stays a plain field.
  // Ten digits always fit int64_t, so from_chars cannot overflow.
  if (digits > 0 && !number.empty() && number[0] != '0' && number.size() <= kLongestItemNumber) {
    int64_t item = 0;
    std::from_chars(number.data(), number.data() + number.size(), item);
    return {MarkerKind::kItem, name.substr(0, digits), item};
  }
  return {MarkerKind::kField, name};
}

bool IsMarkerNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_' || c == '-' || c == '.' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool MarkerSearch::Next(MarkerStep& step) {
  if (next_ == std::string_view::npos) return false;
  step.first = next_;
  step.stop = next_ + 1;
  while (step.stop < text_.size() && IsMarkerNameByte(text_[step.stop])) ++step.stop;
  step.copies = 0;
  if (step.stop < text_.size() && text_[step.stop] == '#' && step.stop > next_ + 1) {
    const size_t size = step.stop + 1 - next_;
    step.copies = toolkit::CopiesAt(text_, next_, size, std::numeric_limits<size_t>::max());
    // Goes on behind the last copy: two copies of "#X#" from 2 take 6 bytes, so the search resumes
    // at 8.
    next_ = text_.find('#', next_ + step.copies * size);
  } else {
    // Resumes at the byte that ended the name, not after it, since that may be a "#" opening a
    // marker: in "##X#" the step at 0 fails and "#X#" is found at 1.
    next_ = text_.find('#', step.stop);
  }
  return true;
}

void VisitMarkerRuns(std::string_view text, const std::function<bool(const MarkerSpan& first, size_t copies)>& visit) {
  MarkerStep step;
  for (MarkerSearch search(text); search.Next(step);) {
    if (step.copies > 0 && !visit(MarkerSpan{step.first, step.stop}, step.copies)) return;
  }
}

std::vector<MarkerSpan> FindMarkerSpans(std::string_view text) {
  std::vector<MarkerSpan> spans;
  VisitMarkerRuns(text, [&spans](const MarkerSpan& first, size_t copies) {
    const size_t size = first.last + 1 - first.first;
    // Copies stand size bytes apart: {2, 4} with two copies gives {2, 4} and {5, 7}.
    for (size_t k = 0; k < copies; ++k) spans.push_back({first.first + k * size, first.last + k * size});
    return true;
  });
  return spans;
}

}  // namespace report
