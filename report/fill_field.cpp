// Field filling: one data line's value, or its list of items, put in place of its markers.
#include "report/fill_field.h"

#include <cstdint>
#include <new>
#include <vector>

#include "toolkit/fields.h"
#include "toolkit/numbers.h"

namespace report {
namespace {

// Occurrences found from left to right without overlap, as ReplaceAll finds them.
int32_t CountOf(std::string_view text, std::string_view marker) {
  int32_t count = 0;
  for (size_t at = text.find(marker); at != std::string_view::npos; at = text.find(marker, at + marker.size())) {
    ++count;
  }
  return count;
}

void Replace(std::string& text, const std::string& marker, std::string_view value, std::vector<MarkerFill>* fills) {
  if (fills != nullptr) fills->push_back({marker, CountOf(text, marker)});
  text = toolkit::ReplaceAll(text, marker, value);
}

}  // namespace

void FillFieldInPlace(std::string& text, std::string_view line, std::vector<MarkerFill>* fills) {
  const std::string key = toolkit::ParseField(line, ":", 1);
  const std::string value = toolkit::ParseField(line, ":", 2);
  if (toolkit::IsEmpty(value)) return;

  // A single item goes in exactly as written: quotes and spaces around it stay.
  if (toolkit::ParseCount(value) == 1) {
    Replace(text, "#" + key + "#", value, fills);
    return;
  }

  // Items are filled in order, each on the text the previous one left, so an item
  // that brings a later marker into the text has that marker filled too.
  const std::vector<std::string> items = toolkit::ParseAll(value);
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string number = toolkit::TrimLeadingSpaces(toolkit::NumberToText(static_cast<double>(i + 1)));
    Replace(text, "#" + key + number + "#", items[i], fills);
  }
}

std::string FillField(std::string templ, std::string_view line, std::vector<MarkerFill>* fills) {
  try {
    FillFieldInPlace(templ, line, fills);
  } catch (const std::bad_alloc&) {
    // templ holds every replacement that succeeded; the failed one never touched it.
  }
  return templ;
}

}  // namespace report
