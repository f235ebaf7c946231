// Marker inventory and split-marker search: the raw text for what vorrel will find, the
// visible text for what the author meant.
#include "report/check/template_markers.h"

#include <algorithm>
#include <array>

namespace report::check {
namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsNameByte(char c) {
  return IsLetter(c) || IsDigit(c) || c == '_' || c == '-' || c == '.' || static_cast<unsigned char>(c) >= 0x80;
}

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "\word", an optional signed number and the one space that may end it.
struct ControlWord {
  std::string_view name;
  int64_t parameter = 0;
  size_t end = 0;  // just after the word and its delimiting space
};

// rtf[at] is the "\" of a control word (a letter follows it).
ControlWord ReadControlWord(std::string_view rtf, size_t at) {
  ControlWord word;
  size_t i = at + 1;
  while (i < rtf.size() && IsLetter(rtf[i])) ++i;
  word.name = rtf.substr(at + 1, i - at - 1);
  const bool negative = i + 1 < rtf.size() && rtf[i] == '-' && IsDigit(rtf[i + 1]);
  if (negative) ++i;
  for (; i < rtf.size() && IsDigit(rtf[i]); ++i) {
    if (word.parameter < 1'000'000'000'000) word.parameter = word.parameter * 10 + (rtf[i] - '0');
  }
  if (negative) word.parameter = -word.parameter;
  if (i < rtf.size() && rtf[i] == ' ') ++i;
  word.end = i;
  return word;
}

// Where reading goes on after a control word: "\binN" is followed by N bytes of data.
size_t AfterControlWord(std::string_view rtf, const ControlWord& word) {
  if (word.name == "bin" && word.parameter > 0) {
    return static_cast<size_t>(std::min<int64_t>(word.end + word.parameter, static_cast<int64_t>(rtf.size())));
  }
  return word.end;
}

// rtf[at] is a "{": just after the "}" that closes that group (the text's end when none does).
size_t AfterGroup(std::string_view rtf, size_t at) {
  int64_t depth = 0;
  size_t i = at;
  while (i < rtf.size()) {
    const char c = rtf[i];
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (--depth == 0) return i + 1;
    } else if (c == '\\' && i + 1 < rtf.size()) {
      i = IsLetter(rtf[i + 1]) ? AfterControlWord(rtf, ReadControlWord(rtf, i)) : i + 2;
      continue;
    }
    ++i;
  }
  return rtf.size();
}

// Groups whose content a reader never shows as text.
bool HoldsNoText(std::string_view rtf, size_t at) {
  static constexpr std::array<std::string_view, 7> kHidden = {"fonttbl", "colortbl",  "stylesheet",       "info",
                                                              "pict",    "listtable", "listoverridetable"};
  const std::string_view rest = rtf.substr(at + 1);
  if (rest.starts_with("\\*")) return true;
  if (rest.size() < 2 || rest[0] != '\\' || !IsLetter(rest[1])) return false;
  const ControlWord word = ReadControlWord(rtf, at + 1);
  return std::find(kHidden.begin(), kHidden.end(), word.name) != kHidden.end();
}

// What a control word shows: a line break for the ends of paragraphs, cells and rows.
char ShownAs(std::string_view name) {
  if (name == "par" || name == "line" || name == "cell" || name == "row" || name == "sect" || name == "page") {
    return '\n';
  }
  if (name == "tab") return '\t';
  return '\0';
}

// One "#NAME#" in text: first and last are the offsets of its two "#".
struct Token {
  size_t first;
  size_t last;
};

std::vector<Token> FindTokens(std::string_view text) {
  std::vector<Token> tokens;
  size_t i = text.find('#');
  while (i != std::string_view::npos) {
    size_t j = i + 1;
    while (j < text.size() && IsNameByte(text[j])) ++j;
    if (j < text.size() && text[j] == '#' && j > i + 1) {
      tokens.push_back({i, j});
      i = text.find('#', j + 1);
    } else {
      i = text.find('#', j);
    }
  }
  return tokens;
}

FoundMarker Classify(std::string_view text, Place at) {
  FoundMarker marker;
  marker.text = std::string(text);
  marker.at = at;
  const std::string_view name = text.substr(1, text.size() - 2);
  if (name.size() > 5 && name.starts_with("TABLE")) {
    marker.kind = "table start";
    marker.name = std::string(name.substr(5));
  } else if (name.size() > 5 && name.ends_with("TABLE")) {
    marker.kind = "table end";
    marker.name = std::string(name.substr(0, name.size() - 5));
  } else if (name.size() > 7 && name.starts_with("PICTURE")) {
    marker.kind = "picture";
    marker.name = std::string(name.substr(7));
  } else {
    // Item numbers are written without leading zeros, from 1 up.
    size_t digits = name.size();
    while (digits > 0 && IsDigit(name[digits - 1])) --digits;
    const std::string_view number = name.substr(digits);
    if (digits > 0 && !number.empty() && number[0] != '0' && number.size() <= 9) {
      marker.kind = "numbered field";
      marker.name = std::string(name.substr(0, digits));
      marker.item = std::stoi(std::string(number));
    } else {
      marker.kind = "field";
      marker.name = std::string(name);
    }
  }
  return marker;
}

}  // namespace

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
  const auto show = [&shown](char c, size_t from, size_t length) {
    shown.text += c;
    shown.from.push_back(static_cast<int32_t>(from));
    shown.length.push_back(static_cast<int32_t>(length));
  };
  size_t i = 0;
  while (i < rtf.size()) {
    const char c = rtf[i];
    if (c == '{' && HoldsNoText(rtf, i)) {
      i = AfterGroup(rtf, i);
    } else if (c == '{' || c == '}' || c == '\r' || c == '\n') {
      ++i;
    } else if (c != '\\' || i + 1 == rtf.size()) {
      show(c, i, 1);
      ++i;
    } else if (IsLetter(rtf[i + 1])) {
      const ControlWord word = ReadControlWord(rtf, i);
      if (const char shown_as = ShownAs(word.name); shown_as != '\0') show(shown_as, i, word.end - i);
      i = AfterControlWord(rtf, word);
    } else if (rtf[i + 1] == '\'' && i + 3 < rtf.size() && HexValue(rtf[i + 2]) >= 0 && HexValue(rtf[i + 3]) >= 0) {
      show(static_cast<char>(HexValue(rtf[i + 2]) * 16 + HexValue(rtf[i + 3])), i, 4);
      i += 4;
    } else {
      // "\{", "\}" and "\\" are those characters; "\" before a line break ends a paragraph;
      // an optional hyphen shows nothing, a non-breaking hyphen a hyphen, the others a space.
      const char next = rtf[i + 1];
      if (next == '{' || next == '}' || next == '\\') {
        show(next, i, 2);
      } else if (next == '_') {
        show('-', i, 2);
      } else if (next != '-') {
        show(next == '\r' || next == '\n' ? '\n' : ' ', i, 2);
      }
      i += 2;
    }
  }
  return shown;
}

std::vector<FoundMarker> FindMarkers(std::string_view text, const Places& places) {
  std::vector<FoundMarker> markers;
  for (const Token& token : FindTokens(text)) {
    markers.push_back(
        Classify(text.substr(token.first, token.last - token.first + 1), places.At(static_cast<int64_t>(token.first))));
  }
  return markers;
}

std::vector<SplitMarker> FindSplitMarkers(std::string_view rtf, const Places& places) {
  const VisibleText shown = ReadVisibleText(rtf);
  std::vector<SplitMarker> split;
  for (const Token& token : FindTokens(shown.text)) {
    const std::string_view typed = std::string_view(shown.text).substr(token.first, token.last - token.first + 1);
    const size_t from = static_cast<size_t>(shown.from[token.first]);
    const size_t to = static_cast<size_t>(shown.from[token.last] + shown.length[token.last]);
    if (rtf.substr(from, to - from) == typed) continue;

    // The markup is every byte of the stretch that is not one of the marker's own characters.
    std::vector<bool> own(to - from, false);
    for (size_t k = token.first; k <= token.last; ++k) {
      if (shown.length[k] == 1) own[static_cast<size_t>(shown.from[k]) - from] = true;
    }
    SplitMarker marker;
    marker.text = std::string(typed);
    marker.at = places.At(static_cast<int64_t>(from));
    marker.end = places.At(static_cast<int64_t>(to) - 1);
    for (size_t i = 0; i < own.size();) {
      if (own[i]) {
        ++i;
        continue;
      }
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
