// Field filling: one data line's value, or its list of items, put in place of its markers.
#include "report/fill_field.h"

#include <cstdint>
#include <new>
#include <vector>

#include "toolkit/fields.h"
#include "toolkit/numbers.h"

namespace report {

void FillFieldInPlace(std::string& text, std::string_view line) {
  const std::string key = toolkit::ParseField(line, ":", 1);
  const std::string value = toolkit::ParseField(line, ":", 2);
  if (toolkit::IsEmpty(value)) return;

  // A single item goes in exactly as written: quotes and spaces around it stay.
  if (toolkit::ParseCount(value) == 1) {
    text = toolkit::ReplaceAll(text, "#" + key + "#", value);
    return;
  }

  // Items are filled in order, each on the text the previous one left, so an item
  // that brings a later marker into the text has that marker filled too.
  const std::vector<std::string> items = toolkit::ParseAll(value);
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string number = toolkit::TrimLeadingSpaces(toolkit::NumberToText(static_cast<double>(i + 1)));
    text = toolkit::ReplaceAll(text, "#" + key + number + "#", items[i]);
  }
}

std::string FillField(std::string templ, std::string_view line) {
  try {
    FillFieldInPlace(templ, line);
  } catch (const std::bad_alloc&) {
    // templ holds every replacement that succeeded; the failed one never touched it.
  }
  return templ;
}

}  // namespace report
