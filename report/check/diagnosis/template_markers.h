// The markers of a template as vorrel finds them, and those that only read as markers once RTF
// markup is ignored.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "report/check/reading/places.h"
#include "report/check/result/check_result.h"

namespace report::check {

// Every "#NAME#" in text, left to right, named by what fills it. A marker's name holds
// letters, digits, "_", "-", "." and bytes from 128 up.
std::vector<FoundMarker> FindMarkers(std::string_view text, const Places& places);

// The names of the markers of the given kinds, each once, in order of first appearance.
// Example: for "#TABLEA# #PICTUREp# #ATABLE# #TABLEB#" and both table kinds, "A" and "B".
std::vector<std::string> NamesOf(const std::vector<FoundMarker>& markers, std::initializer_list<MarkerKind> kinds);

// Markers that the reader sees but that markup, a line break or an escape interrupts in
// the file, so no data line can fill them.
std::vector<SplitMarker> FindSplitMarkers(std::string_view rtf, const Places& places);

}  // namespace report::check
