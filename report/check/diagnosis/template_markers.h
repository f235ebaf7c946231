// The markers of a template as vorrel finds them, and those that only read as markers once RTF
// markup is ignored.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "report/check/reading/places.h"
#include "report/check/reading/visible_text.h"
#include "report/check/result/check_result.h"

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

// Every place where a table or picture marker text stands in text, by that text: each "#", the
// name bytes after it and the "#" that ends them, overlapping ones too, 1-based and left to
// right, so that each is where FindText from some position finds that marker. One pass
// replaces a search of the whole text per table and per picture name. Example: in
// "#TABLEa#TABLEa#x" the marker "#TABLEa#" stands at 1 and at 8.
using MarkerOccurrences = std::unordered_map<std::string, std::vector<int32_t>>;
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
