// Marker inventory and split-marker search: the raw text for what vorrel will find, the
// visible text for what the author meant.
#include "report/check/template_markers.h"

#include <algorithm>
#include <array>

#include "report/rules/markers.h"
#include "report/rules/rtf_lexer.h"

namespace report::check {
namespace {

// Groups whose content a reader never shows as text.
bool HoldsNoText(std::string_view rtf, size_t at) {
  static constexpr std::array<std::string_view, 7> kHidden = {"fonttbl", "colortbl",  "stylesheet",       "info",
                                                              "pict",    "listtable", "listoverridetable"};
  // Starts just past the "{" and reads a single token: the group is judged by what stands first in
  // it, so a listed word further in does not hide it.
  RtfLexer lexer(rtf, at + 1);
  const RtfToken first = lexer.Next();
  if (first.kind == RtfKind::kControlSymbol && first.name == "*") return true;
  if (first.kind != RtfKind::kControlWord) return false;
  return std::find(kHidden.begin(), kHidden.end(), first.name) != kHidden.end();
}

// What a control word shows: a line break for the ends of paragraphs, cells and rows.
char ShownAs(std::string_view name) {
  // These line breaks, like the tab below, also keep markers apart: "#A\par B#" shows as "#A", a
  // line break and "B#", and no marker name may hold a line break.
  if (name == "par" || name == "line" || name == "cell" || name == "row" || name == "sect" || name == "page") {
    return '\n';
  }
  if (name == "tab") return '\t';
  // Stands for "shows nothing"; ReadVisibleText tests for it and adds no character.
  return '\0';
}

// The text comes with both of its "#", as FindMarkers cuts it out. ReadMarker decides the meaning,
// and this function only copies it into strings and puts the kind in words.
FoundMarker Classify(std::string_view text, Place at) {
  FoundMarker marker;
  marker.text = std::string(text);
  marker.at = at;
  const MarkerMeaning meaning = ReadMarker(text);
  marker.name = std::string(meaning.name);
  marker.item = meaning.item;
  switch (meaning.kind) {
    case MarkerKind::kTableStart:
      marker.kind = "table start";
      break;
    case MarkerKind::kTableEnd:
      marker.kind = "table end";
      break;
    case MarkerKind::kPicture:
      marker.kind = "picture";
      break;
    case MarkerKind::kItem:
      marker.kind = "numbered field";
      break;
    case MarkerKind::kField:
      marker.kind = "field";
      break;
  }
  return marker;
}

}  // namespace

// Records where each line begins, the first at 0 and each later one just after a "\n". Example:
// "ab\ncd" gives 0 and 3. A lone CR starts no line.
Places::Places(std::string_view text) {
  line_starts_.push_back(0);
  for (size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1)) {
    line_starts_.push_back(static_cast<int64_t>(i) + 1);
  }
}

Place Places::At(int64_t offset) const {
  const auto after = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
  const auto line = static_cast<int32_t>(after - line_starts_.begin());
  return Place{offset, line, static_cast<int32_t>(offset - *(after - 1)) + 1};
}

VisibleText ReadVisibleText(std::string_view rtf) {
  VisibleText shown;
  // The three lists grow together, so index k means the same character in each. Offsets are
  // 32-bit, which holds for a template of at most 2^31-1 bytes.
  const auto show = [&shown](char c, size_t from, size_t length) {
    shown.text += c;
    shown.from.push_back(static_cast<int32_t>(from));
    shown.length.push_back(static_cast<int32_t>(length));
  };
  RtfLexer lexer(rtf);
  for (RtfToken token = lexer.Next(); token.kind != RtfKind::kEnd; token = lexer.Next()) {
    switch (token.kind) {
      case RtfKind::kEnd:
      case RtfKind::kGroupEnd:
        break;
      case RtfKind::kGroupStart:
        // Replacing the lexer moves the loop on to the offset GroupEnd gives, so nothing inside
        // the group is read as visible text.
        if (HoldsNoText(rtf, token.begin)) lexer = RtfLexer(rtf, GroupEnd(rtf, token.begin));
        break;
      case RtfKind::kText:
        for (size_t i = token.begin; i < token.end; ++i) {
          // A skipped line break leaves a gap in the offsets, which is how FindSplitMarkers
          // notices it: "#NA", a line feed and "ME#" show as "#NAME#" from offsets 0, 1, 2, 4, 5,
          // 6.
          if (rtf[i] != '\r' && rtf[i] != '\n') show(rtf[i], i, 1);
        }
        break;
      case RtfKind::kControlWord:
        if (const char shown_as = ShownAs(token.name); shown_as != '\0') {
          // A "\binN" shows nothing, so its data never counts here.
          show(shown_as, token.begin, token.end - token.begin);
        }
        break;
      case RtfKind::kControlSymbol: {
        // "\{", "\}" and "\\" are those characters, "\'hh" its byte; "\" before a line break
        // ends a paragraph; an optional hyphen shows nothing, a non-breaking hyphen a hyphen,
        // the others a space.
        const char next = token.name[0];
        // Only the "\'hh" form is taken to be four bytes long. Example: "\'c9" gives 12 * 16 + 9 =
        // 201, the byte C9, with a source length of 4.
        if (token.end - token.begin == 4) {
          show(static_cast<char>(HexDigitValue(rtf[token.begin + 2]) * 16 + HexDigitValue(rtf[token.begin + 3])),
               token.begin, 4);
        } else if (next == '{' || next == '}' || next == '\\') {
          show(next, token.begin, 2);
        } else if (next == '_') {
          show('-', token.begin, 2);
        } else if (next != '-') {
          show(next == '\r' || next == '\n' ? '\n' : ' ', token.begin, 2);
        }
        break;
      }
    }
  }
  return shown;
}

std::vector<FoundMarker> FindMarkers(std::string_view text, const Places& places) {
  std::vector<FoundMarker> markers;
  for (const MarkerSpan& span : FindMarkerSpans(text)) {
    // A span's last is the index of the closing "#" itself, hence the + 1.
    markers.push_back(
        Classify(text.substr(span.first, span.last - span.first + 1), places.At(static_cast<int64_t>(span.first))));
  }
  return markers;
}

// Looks for markers in the visible text, maps each back to its stretch of the file and keeps those
// whose bytes there differ from what the reader sees. Example: "#S{\b T}#" shows "#ST#" from
// offsets 0, 1, 6 and 8, so its stretch is the nine bytes from 0 to 8.
std::vector<SplitMarker> FindSplitMarkers(std::string_view rtf, const Places& places) {
  const VisibleText shown = ReadVisibleText(rtf);
  std::vector<SplitMarker> split;
  for (const MarkerSpan& token : FindMarkerSpans(shown.text)) {
    const std::string_view typed = std::string_view(shown.text).substr(token.first, token.last - token.first + 1);
    const size_t from = static_cast<size_t>(shown.from[token.first]);
    const size_t to = static_cast<size_t>(shown.from[token.last] + shown.length[token.last]);
    // Equal bytes mean the marker is in one piece in the file, and FindMarkers on the raw text
    // covers it.
    if (rtf.substr(from, to - from) == typed) continue;

    // The markup is every byte of the stretch that is not one of the marker's own characters.
    std::vector<bool> own(to - from, false);
    for (size_t k = token.first; k <= token.last; ++k) {
      // A character from a longer source, such as "\'c9", is not marked as its own, so the whole
      // escape is listed as markup.
      if (shown.length[k] == 1) own[static_cast<size_t>(shown.from[k]) - from] = true;
    }
    SplitMarker marker;
    marker.text = std::string(typed);
    marker.at = places.At(static_cast<int64_t>(from));
    // The stretch ends one past the source of the last "#", so this is that source's last byte.
    marker.end = places.At(static_cast<int64_t>(to) - 1);
    for (size_t i = 0; i < own.size();) {
      if (own[i]) {
        ++i;
        continue;
      }
      // Gathers neighbouring foreign bytes into one piece. In "#S{\b T}#" the pieces are "{\b " at
      // offset 2 and "}" at offset 7. The byte at i is already known to be foreign, so j moves at
      // least one step and the outer loop ends.
      size_t j = i;
      while (j < own.size() && !own[j]) ++j;
      marker.markup.push_back({places.At(static_cast<int64_t>(from + i)), std::string(rtf.substr(from + i, j - i))});
      i = j;
    }
    split.push_back(std::move(marker));
  }
  return split;
}

}  // namespace report::check
