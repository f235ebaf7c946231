// Text that a word processor writes where readers, or vorrel, do not take it as the author
// typed it: a list item's text inside its number's "{\listtext}" group, and a marker in a field
// instruction (a hyperlink's address) with a "#" written as "%23".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace report::check {

// False when the file holds neither "{\listtext" nor "%23", found without reading it as RTF.
bool MayHoldWriterQuirks(std::string_view rtf);

// A "{\listtext ...}" group that holds a "#" after its number: readers take the group as the
// number of a list item and show none of it, so a marker there never shows. The number ends at
// the group's first "\tab"; formatting holds the words in force there, for the group itself
// and for each group inside it that is open there, outermost first, so that the text after
// the number can be given them again outside. Example: in
// "{\listtext\pard\li720{\s32\f0 1.\tab #STEP1#}{\s32\par}}" the number ends after "\tab ",
// and formatting is "\pard\li720" and "\s32\f0 ".
struct ListTextGroup {
  size_t begin = 0;  // its "{"
  size_t end = 0;    // just after its "}"
  size_t cut = 0;    // just after the "\tab" that ends the number; npos when no "\tab" does
  std::vector<std::string> formatting;
  std::vector<std::string> markers;  // the markers its text holds, as the file writes them
};
std::vector<ListTextGroup> FindListTextWithMarkers(std::string_view rtf);

// A marker in the text of a field instruction ("{\*\fldinst ...}") with one or both of its
// "#" written as "%23", as a writer escapes "#" in a hyperlink's address: where it stands
// (0-based, end excluded) and the marker it spells. Example: in
// {\field{\*\fldinst HYPERLINK "mailto:#EMAIL%23"}...} the stretch "#EMAIL%23" spells #EMAIL#.
struct EncodedMarker {
  size_t from = 0;
  size_t to = 0;
  std::string marker;
};
std::vector<EncodedMarker> FindEncodedMarkers(std::string_view rtf);

}  // namespace report::check
