// The three steps of a template's repair, each on the text the one before left: split markers
// joined, tables rewritten so that vorrel finds their row, picture markers given runs of their own.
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

// How many split markers the text holds: a rewrite that makes one more is not made, since the
// marker it would break could not be joined again without undoing it.
size_t SplitMarkerCount(std::string_view rtf);

// Each split marker in one piece where its first character stands, with the markup that
// interrupted it moved on to just after it; "\'hh" (and "\uN" with such a fallback) inside a
// marker becomes its byte.
FixStep JoinSplitMarkers(std::string_view rtf);

// Each table whose layout vorrel-check finds fault with, rewritten: the row between its markers
// that holds numbered markers is framed by marker groups that vorrel finds, and the markers'
// own paragraphs go.
FixStep RewriteTables(std::string_view rtf);

// Each picture marker whose replacement would take more than the marker (other text, a
// paragraph end, a brace of another group) put in a run of its own.
FixStep GivePicturesRuns(std::string_view rtf);

}  // namespace report::check
