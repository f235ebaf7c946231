// The markers of a template as vorrel finds them, and those that only read as markers once RTF
// markup is ignored.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/check/reading/places.h"
#include "report/check/reading/visible_text.h"
#include "report/check/result/check_result.h"
#include "toolkit/text_index.h"

namespace report::check {

// Every "#NAME#" in text, left to right, named by what fills it. A marker's name holds
// letters, digits, "_", "-", "." and bytes from 128 up.
std::vector<FoundMarker> FindMarkers(std::string_view text, const Places& places);
// The same markers as a compact list: a text of millions of copies of one marker is one run.
// may_hold_split_markers, when given, is told what MayHoldSplitMarkers(text) says, found in the
// same reading of the text.
MarkerList ListMarkers(std::string_view text, const Places& places, bool* may_hold_split_markers = nullptr);

// The names of the markers of the given kinds, each once, in order of first appearance.
// Example: for "#TABLEA# #PICTUREp# #ATABLE# #TABLEB#" and both table kinds, "A" and "B".
std::vector<std::string> NamesOf(const std::vector<FoundMarker>& markers, std::initializer_list<MarkerKind> kinds);

// Where the table and picture marker texts stand in a text (FindLayoutMarkers), kept compact:
// each place a 32-bit position in one list, grouped by marker text, and each text as where it
// first stands, found by its bytes (toolkit::TextIndex); tens of thousands of pictures cost a
// few bytes each, and no string or vector each. The text must outlive it.
class MarkerOccurrences {
 public:
  // The places of marker, left to right; empty where it never stands.
  std::span<const int32_t> Of(std::string_view marker) const;
  // How many marker texts stand in the text, and the i'th of them (in no order).
  size_t size() const { return firsts_.size(); }
  std::string_view Text(size_t i) const { return text_.substr(static_cast<size_t>(firsts_[i] - 1), lengths_[i]); }

 private:
  friend MarkerOccurrences FindLayoutMarkers(std::string_view text);
  explicit MarkerOccurrences(std::string_view text);
  // The number of marker, made the next one, at its 0-based offset, when it is new.
  uint32_t Take(std::string_view marker, size_t at);

  std::string_view text_;
  std::vector<int32_t> firsts_;    // where each text first stands, 1-based
  std::vector<uint32_t> lengths_;  // each text's length
  std::vector<uint32_t> begins_;   // where each text's places begin in places_; they end where the next one's begin
  std::vector<int32_t> places_;    // 1-based, each text's left to right
  toolkit::TextIndex numbers_;     // the texts' numbers by their bytes
};

// Every place where a table or picture marker text stands in text, by that text: each "#", the
// name bytes after it and the "#" that ends them, overlapping ones too, 1-based and left to
// right, so that each is where FindText from some position finds that marker. Two passes
// replace a search of the whole text per table and per picture name. Example: in
// "#TABLEa#TABLEa#x" the marker "#TABLEa#" stands at 1 and at 8.
MarkerOccurrences FindLayoutMarkers(std::string_view text);

// Markers that the reader sees but that markup, a line break or an escape interrupts in
// the file, so no data line can fill them.
std::vector<SplitMarker> FindSplitMarkers(std::string_view rtf, const Places& places);
// The same, each handed to visit as it is found, in one reading of rtf that holds neither its
// visible text nor the markers whole. Returns how many letters of the visible text the code
// page has no single byte for (so that UnwritableMarkers is asked only when it finds some).
size_t VisitSplitMarkers(std::string_view rtf, const Places& places,
                         const std::function<void(const SplitMarker&)>& visit);
// The same as a compact list, with the count of such letters into unwritable when given.
SplitMarkerList ListSplitMarkers(std::string_view rtf, const Places& places, size_t* unwritable = nullptr);

// A problem for each marker that a word processor wrote where it never shows or vorrel never
// finds it: in a list item's text inside its number's "{\listtext}" group, or in a field
// instruction with a "#" written as "%23".
std::vector<Remark> WriterQuirks(std::string_view rtf, const Places& places);

// A problem for each marker the reader sees that holds a letter the template's code page has
// no single byte for. Example: with "\ansicpg1258", "#X\u7845?Y#" is one, naming U+1EA5.
std::vector<Remark> UnwritableMarkers(std::string_view rtf, const VisibleText& shown, const Places& places);

}  // namespace report::check
