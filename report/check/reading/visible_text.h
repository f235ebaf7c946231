// RTF as a reader sees it: the visible text, the markers that only read as markers there, the
// look of the text, and the plain text a marker can stand in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "report/rules/markers.h"

namespace report::check {

struct SeenMarker;

// The characters a reader of the RTF sees, each with the stretch of the file it comes from.
// Braces and control words show nothing (a paragraph, cell or row end shows as a line break,
// a tab as a tab), "\'hh" shows its byte, and so does "\uN" followed by its fallback "\'hh";
// "\uN" with a fallback of plain text (one byte, as "\u220?"), or with none after "\uc0",
// shows as the byte that the template's code page (TextCodePage) writes the character as, or
// as its fallback ("?" when it has none) when the code page has no byte for it; "\{", "\}" and "\\" show their
// character; CR and LF in the file show nothing; groups that hold no text (fonts, colours, styles, document
// information, pictures, and every "{\*" group) are left out whole.
class VisibleText {
 public:
  // A "\uN" character that the code page has no single byte for: text()[index] shows its
  // fallback.
  struct Unwritable {
    size_t index;
    int32_t code;
  };

  explicit VisibleText(std::string_view rtf);
  const std::string& text() const { return text_; }
  int32_t code_page() const { return code_page_; }
  const std::vector<Unwritable>& unwritable() const { return unwritable_; }
  // The 0-based offset in the file of what shows text()[i], and how many bytes it takes
  // there (1 for a plain byte, 4 for "\'e9").
  size_t SourceOf(size_t i) const {
    const Run& run = RunOf(i);
    return run.source + (i - run.shown);
  }
  size_t SourceLength(size_t i) const { return RunOf(i).width; }
  // The index of the first character whose source begins at or after the file offset source
  // (text().size() when none does).
  size_t IndexAt(size_t source) const;

 private:
  // Characters from text()[shown] on come from file bytes one for one (width 1), or one
  // character comes from width bytes of markup.
  struct Run {
    size_t shown;
    size_t source;
    size_t width;
  };
  // The text of a file read in stretches: only what after_token keeps of it is held.
  explicit VisibleText(int32_t code_page) : code_page_(code_page) {}
  friend size_t VisitSeenSplitMarkers(std::string_view rtf, const std::function<void(const SeenMarker&, bool)>& visit);
  // Reads rtf, calling after_token (when given) after each of its pieces.
  void Walk(std::string_view rtf, const std::function<void()>& after_token);
  // Lets go of the characters before text()[keep]; the rest keep their sources.
  void DropBefore(size_t keep);
  const Run& RunOf(size_t i) const;
  void Show(char c, size_t source, size_t width);
  void ShowPlain(std::string_view rtf, size_t begin, size_t end);
  std::string text_;
  std::vector<Run> runs_;
  int32_t code_page_;
  std::vector<Unwritable> unwritable_;
  size_t unwritable_met_ = 0;  // all of them, those let go of included
};

// A marker the reader sees that is not one piece in the file: where its stretch of the file
// begins and ends (0-based, end excluded), the marker as seen, and where each of its characters
// comes from (one byte, or an escape such as "\'e9" that no data line can match).
struct SeenMarker {
  struct Source {
    size_t offset;
    size_t width;
  };
  size_t from = 0;
  size_t to = 0;
  std::string typed;
  std::vector<Source> chars;
};
std::vector<SeenMarker> FindSeenSplitMarkers(std::string_view rtf, const VisibleText& shown);

// The same markers handed to visit one by one, with whether the look changes within each
// (ChangesLook), in one reading of the file that never holds its whole visible text: only the
// stretch from the last "#" that is not read yet. Returns how many characters the code page
// has no single byte for (VisibleText::unwritable), so that a caller knows whether
// FindUnwritableMarkers has anything to find.
size_t VisitSeenSplitMarkers(std::string_view rtf, const std::function<void(const SeenMarker&, bool)>& visit);

// A marker the reader sees with a letter in it that the template's code page has no single
// byte for, so that no data line in that code page can fill it: where it stands in the file
// (0-based, end excluded), what the file writes there, and the first such letter. Example:
// with "\ansicpg1258", "#X\u7845?Y#" holds U+1EA5 ("ấ"), which 1258 writes only as two characters.
struct UnwritableMarker {
  size_t from = 0;
  size_t to = 0;
  std::string written;
  int32_t code = 0;
};
std::vector<UnwritableMarker> FindUnwritableMarkers(std::string_view rtf, const VisibleText& shown);

// False when the file can hold no split marker, found without reading it as RTF: every "#" is
// followed by name bytes and then "#" or a byte that ends a name in the visible text too, and
// no "#" is written as "\'23". (Writers never write "#" as "\u35".) Example: false for
// "{\b #NAME#} #" and true for "#NA}{ME#".
bool MayHoldSplitMarkers(std::string_view rtf);
// Its two parts, for a reading that walks the marker search anyway: whether a "#" is written
// as "\'23", and whether a step of the search ends its name bytes at markup or a line break
// (in "#NA}{ME#" at the "}"). Example: StopsAtMarkup is false for each step of "{\b #NAME#} #".
bool HoldsEscapedHash(std::string_view rtf);
bool StopsAtMarkup(std::string_view rtf, const MarkerStep& step);

// True when the look of the text changes within the marker (bold, italic, font, size, colour,
// ...), false when the split cannot be seen (a new run with the same look, a language or
// revision mark, a line break in the file). Example: "#NA{\b ME#}" changes it, "#NA}{ME#"
// and "#NA\lang1031 ME#" do not.
std::vector<bool> ChangesLook(std::string_view rtf, const std::vector<SeenMarker>& markers);

// Where marker stands in the file's plain text, 0-based, left to right: never inside a control
// word or symbol (as in "\#"), nor in the data of "\binN". Example: in "a #X# \#X# #X#" for
// "#X#" the offsets 2 and 11.
std::vector<size_t> FindInPlainText(std::string_view rtf, std::string_view marker);

// Hands visit every table and picture marker text in text ("#TABLEname#", "#nameTABLE#",
// "#PICTUREname#", by their spellings alone), each "#", name bytes and the next "#", with its
// 0-based offset, left to right, overlapping ones too. Example: "#TABLEa#TABLEa#x" gives
// "#TABLEa#" at 0 and at 7.
void VisitLayoutMarkers(std::string_view text, const std::function<void(size_t at, std::string_view marker)>& visit);

// FindInPlainText for every table and picture marker text at once, in one reading of the file.
std::unordered_map<std::string, std::vector<size_t>> FindLayoutMarkersInPlainText(std::string_view rtf);

}  // namespace report::check
