// Field filling: one data line's value, or its list of items, put in place of its markers.
#include "report/fill_field.h"

#include <cstdint>
#include <new>
#include <string_view>
#include <vector>

#include "report/rules/markers.h"
#include "toolkit/digits.h"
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

FieldLineMarkers::FieldLineMarkers(std::string_view line) : items_({}, {}) {
  // Fields 1 and 2 on ":", read in one pass over the line (a table fills one line per row).
  toolkit::FieldReader fields(line, ":");
  key_ = fields.Next();
  value_ = fields.HasMore() ? fields.Next() : std::string_view();
  if (toolkit::IsEmpty(value_)) return;
  items_ = toolkit::FieldReader(value_, {});
  first_ = items_.Next();
  list_ = items_.HasMore();
}

bool FieldLineMarkers::Next(std::string& marker, std::string_view& value) {
  if (toolkit::IsEmpty(value_)) return false;
  if (!list_) {
    if (item_ != 0) return false;
    // A single item goes in exactly as written: quotes and spaces around it stay.
    marker = FieldMarker(key_);
    value = value_;
    item_ = 1;
    return true;
  }
  if (item_ == 0) {
    value = first_;
  } else if (items_.HasMore()) {
    value = items_.Next();
  } else {
    return false;
  }
  SpellItemMarker(marker, key_, ++item_);
  return true;
}

void FillFieldInPlace(std::string& text, std::string_view line, std::vector<MarkerFill>* fills) {
  // Items are filled in order, each on the text the previous one left, so an item
  // that brings a later marker into the text has that marker filled too.
  FieldLineMarkers markers(line);
  std::string marker;
  std::string_view value;
  while (markers.Next(marker, value)) Replace(text, marker, value, fills);
}

void RowFiller::Plan(std::string_view key) {
  planned_key_.assign(key);
  planned_ = true;
  one_pass_ = false;
  markers_.clear();
  if (key.find('#') != std::string_view::npos) return;
  const auto joins = [key](char c) { return c == '#' || toolkit::IsDigit(c) || key.find(c) != std::string_view::npos; };
  const std::string_view text = row_template_;
  const std::string prefix = "#" + std::string(key);
  // Every "#KEYn#" with n in plain digits; a number of more digits than any item's is no item's
  // marker.
  for (size_t at = text.find(prefix); at != std::string_view::npos; at = text.find(prefix, at + 1)) {
    size_t end = at + prefix.size();
    while (end < text.size() && toolkit::IsDigit(text[end])) ++end;
    const size_t digits = end - at - prefix.size();
    if (digits == 0 || end == text.size() || text[end] != '#') continue;
    if (text[at + prefix.size()] == '0' || digits > kLongestItemNumber) continue;  // spelt by no item
    if ((at > 0 && joins(text[at - 1])) || (end + 1 < text.size() && joins(text[end + 1]))) return;
    size_t item = 0;
    for (size_t k = at + prefix.size(); k < end; ++k) item = item * 10 + static_cast<size_t>(text[k] - '0');
    markers_.push_back({at, end + 1 - at, item});
  }
  one_pass_ = true;
}

void RowFiller::Fill(std::string_view line, std::string& row) {
  toolkit::FieldReader fields(line, ":");
  const std::string_view key = fields.Next();
  const std::string_view value = fields.HasMore() ? fields.Next() : std::string_view();
  if (!value.empty() && value.find('#') == std::string_view::npos) {
    items_.clear();
    for (toolkit::FieldReader items(value, {}); items.HasMore();) items_.push_back(items.Next());
    if (items_.size() > 1) {
      if (!planned_ || key != planned_key_) Plan(key);
      if (one_pass_) {
        row.clear();
        size_t from = 0;
        for (const ItemMarker& marker : markers_) {
          row.append(row_template_.substr(from, marker.at - from));
          row.append(marker.item <= items_.size() ? items_[marker.item - 1]
                                                  : row_template_.substr(marker.at, marker.size));
          from = marker.at + marker.size;
        }
        row.append(row_template_.substr(from));
        return;
      }
    }
  }
  row.assign(row_template_);
  FillFieldInPlace(row, line);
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
