// Marker spellings, and the reading of a marker text back into its kind and name.
#include "report/rules/markers.h"

#include <charconv>
#include <cstring>

namespace report {
namespace {

constexpr std::string_view kTable = "TABLE";
constexpr std::string_view kPicture = "PICTURE";
constexpr size_t kLongestItemNumber = 9;

std::string Enclosed(std::string_view first, std::string_view second) {
  std::string marker;
  marker.reserve(first.size() + second.size() + 2);
  return marker.append("#").append(first).append(second).append("#");
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string FieldMarker(std::string_view key) { return Enclosed(key, ""); }

void SpellItemMarker(std::string& marker, std::string_view key, size_t item) {
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, item);
  const auto count = static_cast<size_t>(end.ptr - digits);
  // Written in place, in storage the previous marker left: a table spells three per row.
  marker.resize(key.size() + count + 2);
  char* const out = marker.data();
  out[0] = '#';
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
  const std::string_view name = marker.substr(1, marker.size() - 2);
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
  if (digits > 0 && !number.empty() && number[0] != '0' && number.size() <= kLongestItemNumber) {
    int32_t item = 0;
    std::from_chars(number.data(), number.data() + number.size(), item);
    return {MarkerKind::kItem, name.substr(0, digits), item};
  }
  return {MarkerKind::kField, name};
}

bool IsMarkerNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_' || c == '-' || c == '.' ||
         static_cast<unsigned char>(c) >= 0x80;
}

void VisitMarkerSpans(std::string_view text, const std::function<bool(const MarkerSpan&)>& visit) {
  size_t i = text.find('#');
  while (i != std::string_view::npos) {
    size_t j = i + 1;
    while (j < text.size() && IsMarkerNameByte(text[j])) ++j;
    if (j < text.size() && text[j] == '#' && j > i + 1) {
      if (!visit(MarkerSpan{i, j})) return;
      i = text.find('#', j + 1);
    } else {
      i = text.find('#', j);
    }
  }
}

std::vector<MarkerSpan> FindMarkerSpans(std::string_view text) {
  std::vector<MarkerSpan> spans;
  VisitMarkerSpans(text, [&spans](const MarkerSpan& span) {
    spans.push_back(span);
    return true;
  });
  return spans;
}

}  // namespace report
