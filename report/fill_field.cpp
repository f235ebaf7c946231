// Field filling: one data line's value, or its list of items, put in place of its markers.
#include "report/fill_field.h"

#include <cstdint>
#include <new>
#include <string_view>
#include <vector>

#include "report/rules/markers.h"
#include "toolkit/fields.h"

namespace report {
namespace {

void Replace(std::string& text, const std::string& marker, std::string_view value, std::vector<MarkerFill>* fills) {
  if (fills == nullptr) {
    toolkit::ReplaceAllInPlace(text, marker, value);
    return;
  }
  // Noted as given up until the replacement is made, so that a failure is seen.
  fills->push_back({marker, 0, false});
  fills->back().count = toolkit::ReplaceAllInPlace(text, marker, value);
  fills->back().done = true;
}

}  // namespace

void FillFieldInPlace(std::string& text, std::string_view line, std::vector<MarkerFill>* fills) {
  // Fields 1 and 2 on ":", read in one pass over the line (a table fills one line per row).
  toolkit::FieldReader fields(line, ":");
  const std::string_view key = fields.Next();
  const std::string_view value = fields.HasMore() ? fields.Next() : std::string_view();
  if (toolkit::IsEmpty(value)) return;

  toolkit::FieldReader items(value, {});
  const std::string_view first = items.Next();
  // A single item goes in exactly as written: quotes and spaces around it stay.
  if (!items.HasMore()) {
    Replace(text, FieldMarker(key), value, fills);
    return;
  }

  // Items are filled in order, each on the text the previous one left, so an item
  // that brings a later marker into the text has that marker filled too.
  std::string marker;
  SpellItemMarker(marker, key, 1);
  Replace(text, marker, first, fills);
  for (size_t n = 2; items.HasMore(); ++n) {
    SpellItemMarker(marker, key, n);
    Replace(text, marker, items.Next(), fills);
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
