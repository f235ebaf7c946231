// The four steps of a template's repair, each on the text the one before left: writers' quirks
// mended, split markers joined, tables rewritten so that vorrel finds their row, picture markers
// given runs of their own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "report/check/repair/text_edits.h"

namespace report::check {

// Something a step changed, or could not change, at a 0-based offset of the text it was given.
struct StepNote {
  size_t offset = 0;
  std::string text;
};

struct FixStep {
  std::vector<TextEdit> edits;
  std::vector<StepNote> changes;
  std::vector<StepNote> left;  // what needs fixing but is left as it stands, and why
};

// List items' text that stands in its number's "{\listtext}" group moved out of it, after the
// number, into groups of the formatting in force there; a marker in a field instruction with
// "%23" for a "#" written with "#". Example: "{\listtext\pard{\f0 \tab #A#}}" becomes
// "{\listtext\pard{\f0 \tab }}{\pard {\f0 #A#}}", and "mailto:#EMAIL%23" "mailto:#EMAIL#".
FixStep MendWriterQuirks(std::string_view rtf);

// How many split markers the text holds: a rewrite that makes one more is not made, since the
// marker it would break could not be joined again without undoing it.
size_t SplitMarkerCount(std::string_view rtf);

// Each split marker in one piece where its first character stands, with the markup that
// interrupted it moved on to just after it; "\'hh" (and "\uN" with such a fallback) inside a
// marker becomes its byte.
FixStep JoinSplitMarkers(std::string_view rtf);

// Each table whose layout vorrel-check finds fault with, rewritten: the rows between its markers
// that hold numbered markers, next to one another (in a table nested in a cell too), are framed
// by marker paragraphs that vorrel finds and writers keep in place, and the markers' first
// places lose them.
FixStep RewriteTables(std::string_view rtf);

// Each picture marker whose replacement would take more than the marker (other text, a
// paragraph end, a brace of another group) put in a run of its own.
FixStep GivePicturesRuns(std::string_view rtf);

}  // namespace report::check
