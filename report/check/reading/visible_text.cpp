// The visible text of RTF and what reading it finds: split markers, their look, plain text.
#include "report/check/reading/visible_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "report/rules/markers.h"
#include "report/rules/rtf_lexer.h"

namespace report::check {
namespace {

// Groups whose content a reader never shows as text.
bool HoldsNoText(std::string_view rtf, size_t at) {
  static constexpr std::array<std::string_view, 7> kHidden = {"fonttbl", "colortbl",  "stylesheet",       "info",
                                                              "pict",    "listtable", "listoverridetable"};
  RtfLexer lexer(rtf, at + 1);
  const RtfToken first = lexer.Next();
  if (first.kind == RtfKind::kControlSymbol && first.name == "*") return true;
  if (first.kind != RtfKind::kControlWord) return false;
  return std::find(kHidden.begin(), kHidden.end(), first.name) != kHidden.end();
}

// What a control word shows: a line break for the ends of paragraphs, cells and rows.
char ShownAs(std::string_view name) {
  if (name == "par" || name == "line" || name == "cell" || name == "row" || name == "sect" || name == "page") {
    return '\n';
  }
  if (name == "tab") return '\t';
  return '\0';
}

// The character formatting in force, as the words that set it and their values.
using Look = std::vector<std::pair<std::string_view, int64_t>>;

// Words that change how text looks. The toggles among them are off with a 0.
bool IsLookWord(std::string_view name) {
  static constexpr std::array<std::string_view, 20> kWords = {
      "b",  "i",     "ul",  "uld",  "uldb",  "ulw", "strike", "f",    "fs",        "cf",
      "cb", "super", "sub", "caps", "scaps", "v",   "outl",   "shad", "highlight", "chcbpat"};
  return std::find(kWords.begin(), kWords.end(), name) != kWords.end();
}

void SetLook(Look& look, const RtfToken& word) {
  const auto set = [&look](std::string_view name, int64_t value, bool off) {
    std::erase_if(look, [name](const auto& entry) { return entry.first == name; });
    if (!off) look.emplace_back(name, value);
    std::sort(look.begin(), look.end());
  };
  if (word.name == "plain") {
    look.clear();
  } else if (word.name == "ulnone") {
    set("ul", 0, true);
  } else if (word.name == "nosupersub") {
    set("super", 0, true);
    set("sub", 0, true);
  } else if (IsLookWord(word.name)) {
    const int64_t value = word.has_parameter ? word.parameter : 1;
    const bool toggle = word.name != "f" && word.name != "fs" && word.name != "cf" && word.name != "cb" &&
                        word.name != "highlight" && word.name != "chcbpat";
    set(word.name, value, toggle && value == 0);
  }
}

}  // namespace

const VisibleText::Run& VisibleText::RunOf(size_t i) const {
  const auto after =
      std::upper_bound(runs_.begin(), runs_.end(), i, [](size_t at, const Run& run) { return at < run.shown; });
  return *(after - 1);
}

size_t VisibleText::IndexAt(size_t source) const {
  const auto after =
      std::upper_bound(runs_.begin(), runs_.end(), source, [](size_t at, const Run& run) { return at < run.source; });
  if (after == runs_.begin()) return 0;
  const Run& run = *(after - 1);
  const size_t next = after == runs_.end() ? text_.size() : after->shown;
  const size_t into = source - run.source;
  if (run.width == 1) return run.shown + std::min(into, next - run.shown);
  return into == 0 ? run.shown : next;
}

void VisibleText::Show(char c, size_t source, size_t width) {
  runs_.push_back({text_.size(), source, width});
  text_ += c;
}

void VisibleText::ShowPlain(std::string_view rtf, size_t begin, size_t end) {
  // CR and LF in the file show nothing; the bytes between them show one for one.
  while (begin < end) {
    const std::string_view rest = rtf.substr(begin, end - begin);
    const void* cr = std::memchr(rest.data(), '\r', rest.size());
    const void* lf = std::memchr(rest.data(), '\n', rest.size());
    const auto offset = [&rest](const void* at) {
      return at == nullptr ? rest.size() : static_cast<size_t>(static_cast<const char*>(at) - rest.data());
    };
    const size_t stop = std::min(offset(cr), offset(lf));
    if (stop > 0) {
      runs_.push_back({text_.size(), begin, 1});
      text_.append(rest.substr(0, stop));
    }
    begin += stop + 1;
  }
}

VisibleText::VisibleText(std::string_view rtf) {
  const auto hex_byte = [rtf](const RtfToken& symbol) {
    return static_cast<char>(HexDigitValue(rtf[symbol.begin + 2]) * 16 + HexDigitValue(rtf[symbol.begin + 3]));
  };
  const auto is_hex_byte = [](const RtfToken& token) {
    return token.kind == RtfKind::kControlSymbol && token.end - token.begin == 4;
  };
  RtfLexer lexer(rtf);
  for (RtfToken token = lexer.Next(); token.kind != RtfKind::kEnd; token = lexer.Next()) {
    switch (token.kind) {
      case RtfKind::kEnd:
      case RtfKind::kGroupEnd:
        break;
      case RtfKind::kGroupStart:
        if (HoldsNoText(rtf, token.begin)) lexer = RtfLexer(rtf, GroupEnd(rtf, token.begin));
        break;
      case RtfKind::kText:
        ShowPlain(rtf, token.begin, token.end);
        break;
      case RtfKind::kControlWord:
        if (const char shown_as = ShownAs(token.name); shown_as != '\0') {
          Show(shown_as, token.begin, token.end - token.begin);
        } else if (token.name == "u" && token.has_parameter) {
          // A Unicode character shows as its fallback when that is a byte of the code page.
          RtfLexer ahead = lexer;
          if (const RtfToken fallback = ahead.Next(); is_hex_byte(fallback)) {
            Show(hex_byte(fallback), token.begin, fallback.end - token.begin);
            lexer = ahead;
          }
        }
        break;
      case RtfKind::kControlSymbol: {
        // "\{", "\}" and "\\" are those characters, "\'hh" its byte; "\" before a line break
        // ends a paragraph; an optional hyphen shows nothing, a non-breaking hyphen a hyphen,
        // the others a space.
        const char next = token.name[0];
        const size_t width = token.end - token.begin;
        if (is_hex_byte(token)) {
          Show(hex_byte(token), token.begin, width);
        } else if (next == '{' || next == '}' || next == '\\') {
          Show(next, token.begin, width);
        } else if (next == '_') {
          Show('-', token.begin, width);
        } else if (next != '-') {
          Show(next == '\r' || next == '\n' ? '\n' : ' ', token.begin, width);
        }
        break;
      }
    }
  }
}

bool MayHoldSplitMarkers(std::string_view rtf) {
  // A visible marker that the file holds in one piece is "#", name bytes and "#" there too;
  // one that is split has markup (or a line break) after some of its name bytes, or begins
  // with "#" written as "\'23".
  for (size_t at = rtf.find("'23"); at != std::string_view::npos; at = rtf.find("'23", at + 3)) {
    if (at > 0 && rtf[at - 1] == '\\') return true;
  }
  MarkerStep step;
  for (MarkerSearch search(rtf); search.Next(step);) {
    if (step.stop == rtf.size()) return false;
    const char stop = rtf[step.stop];
    if (stop == '{' || stop == '}' || stop == '\\' || stop == '\r' || stop == '\n') return true;
  }
  return false;
}

std::vector<SeenMarker> FindSeenSplitMarkers(std::string_view rtf, const VisibleText& shown) {
  std::vector<SeenMarker> split;
  for (const MarkerSpan& span : FindMarkerSpans(shown.text())) {
    SeenMarker marker;
    marker.typed = shown.text().substr(span.first, span.last - span.first + 1);
    marker.from = shown.SourceOf(span.first);
    marker.to = shown.SourceOf(span.last) + shown.SourceLength(span.last);
    if (rtf.substr(marker.from, marker.to - marker.from) == marker.typed) continue;
    for (size_t k = span.first; k <= span.last; ++k) marker.chars.push_back({shown.SourceOf(k), shown.SourceLength(k)});
    split.push_back(std::move(marker));
  }
  return split;
}

std::vector<size_t> FindInPlainText(std::string_view rtf, std::string_view marker) {
  std::vector<size_t> found;
  RtfLexer lexer(rtf);
  for (RtfToken token = lexer.Next(); token.kind != RtfKind::kEnd; token = lexer.Next()) {
    if (token.kind != RtfKind::kText) continue;
    const std::string_view text = rtf.substr(token.begin, token.end - token.begin);
    for (size_t at = text.find(marker); at != std::string_view::npos; at = text.find(marker, at + marker.size())) {
      found.push_back(token.begin + at);
    }
  }
  return found;
}

std::vector<bool> ChangesLook(std::string_view rtf, const std::vector<SeenMarker>& markers) {
  std::vector<bool> changes(markers.size(), false);
  if (markers.empty()) return changes;
  // One pass over the file keeps the look of the text in force, group by group, and compares
  // it at each character of each marker with the look at the marker's first character.
  std::vector<Look> looks(1);
  size_t m = 0;
  size_t c = 0;
  Look first;
  RtfLexer lexer(rtf);
  for (RtfToken token = lexer.Next(); token.kind != RtfKind::kEnd && m < markers.size(); token = lexer.Next()) {
    // Every source of a marker's characters that this piece ends after is met now.
    while (m < markers.size() && c < markers[m].chars.size() && markers[m].chars[c].offset < token.end) {
      if (c == 0) first = looks.back();
      if (looks.back() != first) changes[m] = true;
      if (++c == markers[m].chars.size()) {
        ++m;
        c = 0;
      }
    }
    if (token.kind == RtfKind::kGroupStart) looks.push_back(looks.back());
    if (token.kind == RtfKind::kGroupEnd && looks.size() > 1) looks.pop_back();
    if (token.kind == RtfKind::kControlWord) SetLook(looks.back(), token);
  }
  return changes;
}

}  // namespace report::check
