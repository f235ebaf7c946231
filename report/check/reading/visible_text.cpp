// The visible text of RTF and what reading it finds: split markers, their look, plain text.
#include "report/check/reading/visible_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "report/check/reading/code_page.h"
#include "report/rules/markers.h"
#include "report/rules/rtf_lexer.h"
#include "toolkit/digits.h"
#include "toolkit/windows_code_pages.h"

namespace report::check {
namespace {

// Groups whose content a reader never shows as text.
bool HoldsNoText(std::string_view rtf, size_t at) {
  // "\nonesttables" holds what only a reader that knows no nested tables shows.
  static constexpr std::array<std::string_view, 8> kHidden = {
      "fonttbl", "colortbl", "stylesheet", "info", "pict", "listtable", "listoverridetable", "nonesttables"};
  RtfLexer lexer(rtf, at + 1);
  const RtfToken first = lexer.Next();
  if (first.kind == RtfKind::kControlSymbol && first.name == "*") return true;
  if (first.kind != RtfKind::kControlWord) return false;
  return std::find(kHidden.begin(), kHidden.end(), first.name) != kHidden.end();
}

// What a control word shows: a line break for the ends of paragraphs, cells and rows.
char ShownAs(std::string_view name) {
  if (name == "par" || name == "line" || name == "cell" || name == "row" || name == "nestcell" || name == "nestrow" ||
      name == "sect" || name == "page") {
    return '\n';
  }
  if (name == "tab") return '\t';
  return '\0';
}

// Words that change how text looks. The toggles among them (all but the last six) are off with a 0.
constexpr std::array<std::string_view, 20> kLookWords = {
    "b",     "i", "ul",   "uld",  "uldb", "ulw", "strike", "super", "sub",       "caps",
    "scaps", "v", "outl", "shad", "f",    "fs",  "cf",     "cb",    "highlight", "chcbpat"};
constexpr size_t kFirstValueWord = 14;  // "f": from here on a 0 is a value, not "off"

size_t LookWord(std::string_view name) {
  return static_cast<size_t>(std::find(kLookWords.begin(), kLookWords.end(), name) - kLookWords.begin());
}

// The character formatting in force: the value of each look word that is set (its bit in
// present); a word that is not set keeps the value 0, so equal looks compare equal whole.
struct Look {
  uint32_t present = 0;
  std::array<int64_t, kLookWords.size()> values{};
  bool operator==(const Look&) const = default;
};

// The look in force as the groups open and close. A group keeps no copy of the look it opens
// with: the value each word had before the group changed it goes on a log, and the group's end
// puts those values back. Only a group that changes the look has an entry, so deep groups
// cost nothing more than their changes do (a few bytes each).
class LookStack {
 public:
  const Look& look() const { return look_; }
  void Open() { ++depth_; }
  void Close() {
    if (depth_ == 0) return;  // a "}" of no group opened here changes nothing
    if (!changed_.empty() && changed_.back().depth == depth_) {
      for (size_t k = words_.size(); k-- > changed_.back().log_size;) Put(words_[k], was_set_[k] != 0, values_[k]);
      words_.resize(changed_.back().log_size);
      was_set_.resize(words_.size());
      values_.resize(words_.size());
      changed_.pop_back();
    }
    --depth_;
  }
  void Apply(const RtfToken& word) {
    if (word.name == "plain") {
      for (size_t w = 0; w < kLookWords.size(); ++w) Set(w, false, 0);
    } else if (word.name == "ulnone") {
      Set(LookWord("ul"), false, 0);
    } else if (word.name == "nosupersub") {
      Set(LookWord("super"), false, 0);
      Set(LookWord("sub"), false, 0);
    } else if (const size_t w = LookWord(word.name); w < kLookWords.size()) {
      const int64_t value = word.has_parameter ? word.parameter : 1;
      Set(w, w >= kFirstValueWord || value != 0, value);
    }
  }

 private:
  struct Changed {
    size_t depth;
    size_t log_size;  // the log's length when the group first changed the look
  };
  void Put(size_t w, bool set, int64_t value) {
    const uint32_t bit = uint32_t{1} << w;
    look_.present = set ? look_.present | bit : look_.present & ~bit;
    look_.values[w] = set ? value : 0;
  }
  void Set(size_t w, bool set, int64_t value) {
    const bool was = (look_.present >> w & 1) != 0;
    if (was == set && look_.values[w] == (set ? value : 0)) return;
    if (depth_ > 0) {  // outside every group nothing is ever put back
      if (changed_.empty() || changed_.back().depth != depth_) changed_.push_back({depth_, words_.size()});
      words_.push_back(static_cast<uint8_t>(w));
      was_set_.push_back(was ? 1 : 0);
      values_.push_back(look_.values[w]);
    }
    Put(w, set, value);
  }
  Look look_;
  size_t depth_ = 0;
  std::vector<Changed> changed_;
  // The log, one entry per change, in three arrays to keep each entry small.
  std::vector<uint8_t> words_;
  std::vector<uint8_t> was_set_;
  std::vector<int64_t> values_;
};

// How many fallback bytes follow each "\uN" ("\ucN"), group by group. As LookStack, a group
// keeps no copy of the count: only a group that sets it notes the count it had, so deep groups
// cost nothing.
class FallbackCount {
 public:
  int64_t count() const { return count_; }
  void Open() { ++depth_; }
  void Close() {
    if (depth_ == 0) return;  // a "}" of no group opened here changes nothing
    if (!saved_.empty() && saved_.back().depth == depth_) {
      count_ = saved_.back().count;
      saved_.pop_back();
    }
    --depth_;
  }
  void Set(int64_t count) {
    if (saved_.empty() || saved_.back().depth != depth_) saved_.push_back({depth_, count_});
    count_ = count;
  }

 private:
  struct Saved {
    size_t depth;
    int64_t count;  // the count before the group at depth set it
  };
  int64_t count_ = 1;
  size_t depth_ = 0;
  std::vector<Saved> saved_;
};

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

VisibleText::VisibleText(std::string_view rtf) : code_page_(TextCodePage(rtf)) { Walk(rtf, nullptr); }

void VisibleText::Walk(std::string_view rtf, const std::function<void()>& after_token) {
  const auto hex_byte = [rtf](const RtfToken& symbol) {
    return static_cast<char>(toolkit::HexDigitValue(rtf[symbol.begin + 2]) * 16 +
                             toolkit::HexDigitValue(rtf[symbol.begin + 3]));
  };
  const auto is_hex_byte = [](const RtfToken& token) {
    return token.kind == RtfKind::kControlSymbol && token.end - token.begin == 4;
  };
  // A character the code page has no byte for shows as the fallback byte given, and is noted.
  const auto show_letter = [this](int64_t parameter, char fallback, size_t source, size_t width) {
    // The parameter is a signed 16-bit number: characters from U+8000 up are negative.
    const auto code = static_cast<int32_t>(parameter < 0 ? parameter + 65536 : parameter);
    const std::optional<char> byte = toolkit::CodePageByte(code_page_, code);
    if (!byte) {
      unwritable_.push_back({text_.size(), code});
      ++unwritable_met_;
    }
    Show(byte.value_or(fallback), source, width);
  };
  // How many fallback bytes follow each "\uN" ("\ucN"), group by group.
  FallbackCount fallbacks;
  RtfLexer lexer(rtf);
  for (RtfToken token = lexer.Next(); token.kind != RtfKind::kEnd; token = lexer.Next()) {
    switch (token.kind) {
      case RtfKind::kEnd:
        break;
      case RtfKind::kGroupEnd:
        fallbacks.Close();
        break;
      case RtfKind::kGroupStart:
        if (HoldsNoText(rtf, token.begin)) {
          lexer = RtfLexer(rtf, GroupEnd(rtf, token.begin));
        } else {
          fallbacks.Open();
        }
        break;
      case RtfKind::kText:
        ShowPlain(rtf, token.begin, token.end);
        break;
      case RtfKind::kControlWord:
        if (const char shown_as = ShownAs(token.name); shown_as != '\0') {
          Show(shown_as, token.begin, token.end - token.begin);
        } else if (token.name == "uc" && token.has_parameter) {
          fallbacks.Set(token.parameter);
        } else if (token.name == "u" && token.has_parameter) {
          // A Unicode character shows as its fallback when that is a byte of the code page; a
          // fallback of plain text ("?"), or none, says nothing of the character, which then
          // shows as the code page's byte for it.
          RtfLexer ahead = lexer;
          const RtfToken fallback = ahead.Next();
          if (fallbacks.count() == 0) {
            show_letter(token.parameter, '?', token.begin, token.end - token.begin);
          } else if (is_hex_byte(fallback)) {
            Show(hex_byte(fallback), token.begin, fallback.end - token.begin);
            lexer = ahead;
          } else if (fallbacks.count() == 1 && fallback.kind == RtfKind::kText && rtf[fallback.begin] != '\r' &&
                     rtf[fallback.begin] != '\n') {
            show_letter(token.parameter, rtf[fallback.begin], token.begin, fallback.begin + 1 - token.begin);
            ShowPlain(rtf, fallback.begin + 1, fallback.end);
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
    if (after_token) after_token();
  }
}

bool HoldsEscapedHash(std::string_view rtf) {
  for (size_t at = rtf.find("'23"); at != std::string_view::npos; at = rtf.find("'23", at + 3)) {
    if (at > 0 && rtf[at - 1] == '\\') return true;
  }
  return false;
}

bool StopsAtMarkup(std::string_view rtf, const MarkerStep& step) {
  if (step.stop == rtf.size()) return false;
  const char stop = rtf[step.stop];
  return stop == '{' || stop == '}' || stop == '\\' || stop == '\r' || stop == '\n';
}

bool MayHoldSplitMarkers(std::string_view rtf) {
  // A visible marker that the file holds in one piece is "#", name bytes and "#" there too;
  // one that is split has markup (or a line break) after some of its name bytes, or begins
  // with "#" written as "\'23".
  if (HoldsEscapedHash(rtf)) return true;
  MarkerStep step;
  for (MarkerSearch search(rtf); search.Next(step);) {
    if (StopsAtMarkup(rtf, step)) return true;
  }
  return false;
}

namespace {

// The marker the reader sees at shown[first..last] into marker; false when the file holds it
// in one piece, as it is seen.
bool SeenAt(std::string_view rtf, const VisibleText& shown, size_t first, size_t last, SeenMarker& marker) {
  marker.typed = shown.text().substr(first, last - first + 1);
  marker.from = shown.SourceOf(first);
  marker.to = shown.SourceOf(last) + shown.SourceLength(last);
  if (rtf.substr(marker.from, marker.to - marker.from) == marker.typed) return false;
  marker.chars.clear();
  for (size_t k = first; k <= last; ++k) marker.chars.push_back({shown.SourceOf(k), shown.SourceLength(k)});
  return true;
}

// The look of the text along one reading of the file, asked marker after marker in file order:
// whether it changes at any of a marker's characters from the look at its first.
class LookAlong {
 public:
  explicit LookAlong(std::string_view rtf) : lexer_(rtf), token_(lexer_.Next()) {}
  bool Changes(const SeenMarker& marker) {
    bool changes = false;
    for (size_t c = 0; c < marker.chars.size(); ++c) {
      // Every piece that ends at or before the character's source has had its effect.
      while (token_.kind != RtfKind::kEnd && token_.end <= marker.chars[c].offset) {
        if (token_.kind == RtfKind::kGroupStart) looks_.Open();
        if (token_.kind == RtfKind::kGroupEnd) looks_.Close();
        if (token_.kind == RtfKind::kControlWord) looks_.Apply(token_);
        token_ = lexer_.Next();
      }
      if (token_.kind == RtfKind::kEnd) break;
      if (c == 0) first_ = looks_.look();
      if (looks_.look() != first_) changes = true;
    }
    return changes;
  }

 private:
  RtfLexer lexer_;
  RtfToken token_;
  LookStack looks_;
  Look first_;
};

// How many characters of visible text are read before the markers in them are looked for.
constexpr size_t kStretch = 64 * 1024;

}  // namespace

std::vector<SeenMarker> FindSeenSplitMarkers(std::string_view rtf, const VisibleText& shown) {
  std::vector<SeenMarker> split;
  SeenMarker marker;
  for (const MarkerSpan& span : FindMarkerSpans(shown.text())) {
    if (SeenAt(rtf, shown, span.first, span.last, marker)) split.push_back(marker);
  }
  return split;
}

void VisibleText::DropBefore(size_t keep) {
  if (keep == 0) return;
  if (keep >= text_.size()) {
    text_.clear();
    runs_.clear();
    unwritable_.clear();
    return;
  }
  const Run& kept = RunOf(keep);
  std::vector<Run> runs = {{0, kept.width == 1 ? kept.source + (keep - kept.shown) : kept.source, kept.width}};
  const auto after =
      std::upper_bound(runs_.begin(), runs_.end(), keep, [](size_t at, const Run& run) { return at < run.shown; });
  for (auto run = after; run != runs_.end(); ++run) runs.push_back({run->shown - keep, run->source, run->width});
  runs_ = std::move(runs);
  text_.erase(0, keep);
  std::vector<Unwritable> unwritable;
  for (const Unwritable& letter : unwritable_) {
    if (letter.index >= keep) unwritable.push_back({letter.index - keep, letter.code});
  }
  unwritable_ = std::move(unwritable);
}

size_t VisitSeenSplitMarkers(std::string_view rtf, const std::function<void(const SeenMarker&, bool)>& visit) {
  VisibleText shown(TextCodePage(rtf));
  LookAlong looks(rtf);
  SeenMarker marker;
  size_t next_read = kStretch;
  // The markers of the text read so far, as the search over the whole visible text finds them:
  // a "#" whose name bytes run to the end of what is read waits for more (unless nothing more
  // comes), and what lies before it is let go of.
  const auto read = [&](bool whole) {
    const std::string& text = shown.text();
    size_t keep = text.size();
    MarkerStep step;
    for (MarkerSearch search(text); search.Next(step);) {
      if (!whole && step.stop == text.size()) {
        keep = step.first;
        break;
      }
      const size_t size = step.stop + 1 - step.first;
      for (size_t k = 0; k < step.copies; ++k) {
        const size_t first = step.first + k * size;
        if (SeenAt(rtf, shown, first, first + size - 1, marker)) visit(marker, looks.Changes(marker));
      }
    }
    shown.DropBefore(keep);
    // A name read on and on is searched again only once the text has doubled.
    next_read = std::max(kStretch, 2 * shown.text().size());
  };
  shown.Walk(rtf, [&] {
    if (shown.text().size() >= next_read) read(false);
  });
  read(true);
  return shown.unwritable_met_;
}

std::vector<UnwritableMarker> FindUnwritableMarkers(std::string_view rtf, const VisibleText& shown) {
  std::vector<UnwritableMarker> found;
  if (shown.unwritable().empty()) return found;
  // The text as it would read if each such letter were one the code page has.
  std::string letters = shown.text();
  for (const VisibleText::Unwritable& letter : shown.unwritable()) letters[letter.index] = 'x';
  auto next = shown.unwritable().begin();
  for (const MarkerSpan& span : FindMarkerSpans(letters)) {
    while (next != shown.unwritable().end() && next->index < span.first) ++next;
    if (next == shown.unwritable().end()) break;
    if (next->index > span.last) continue;
    UnwritableMarker marker;
    marker.from = shown.SourceOf(span.first);
    marker.to = shown.SourceOf(span.last) + shown.SourceLength(span.last);
    marker.written = std::string(rtf.substr(marker.from, marker.to - marker.from));
    marker.code = next->code;
    found.push_back(std::move(marker));
  }
  return found;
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

void VisitLayoutMarkers(std::string_view text, const std::function<void(size_t at, std::string_view marker)>& visit) {
  // The spellings with an empty name: "#TABLE#" and "#PICTURE#" without their last "#", and
  // "#TABLE#" without its first.
  const std::string table_start = TableStartMarker("");
  const std::string picture = PictureMarker("");
  const std::string_view start_spelling = std::string_view(table_start).substr(0, table_start.size() - 1);
  const std::string_view end_spelling = std::string_view(table_start).substr(1);
  const std::string_view picture_spelling = std::string_view(picture).substr(0, picture.size() - 1);
  // Name bytes hold no "#": each marker text runs from one "#" to the next.
  for (size_t hash = text.find('#'); hash != std::string_view::npos;) {
    const size_t next = text.find('#', hash + 1);
    if (next == std::string_view::npos) break;
    const std::string_view between = text.substr(hash + 1, next - hash - 1);
    const std::string_view marker = text.substr(hash, next - hash + 1);
    if (!between.empty() && std::all_of(between.begin(), between.end(), IsMarkerNameByte) &&
        (marker.starts_with(start_spelling) || marker.ends_with(end_spelling) ||
         marker.starts_with(picture_spelling))) {
      visit(hash, marker);
    }
    hash = next;
  }
}

std::unordered_map<std::string, std::vector<size_t>> FindLayoutMarkersInPlainText(std::string_view rtf) {
  std::unordered_map<std::string, std::vector<size_t>> found;
  RtfLexer lexer(rtf);
  for (RtfToken token = lexer.Next(); token.kind != RtfKind::kEnd; token = lexer.Next()) {
    if (token.kind != RtfKind::kText) continue;
    // As FindInPlainText searches on after each one found, a marker that shares its first "#"
    // with the last of the same marker just taken is passed over; no other can overlap it.
    size_t taken_end = 0;
    std::string_view taken;
    VisitLayoutMarkers(rtf.substr(token.begin, token.end - token.begin), [&](size_t at, std::string_view marker) {
      if (!taken.empty() && at + 1 == taken_end && marker == taken) return;
      found[std::string(marker)].push_back(token.begin + at);
      taken = marker;
      taken_end = at + marker.size();
    });
  }
  return found;
}

std::vector<bool> ChangesLook(std::string_view rtf, const std::vector<SeenMarker>& markers) {
  // One pass over the file keeps the look of the text in force, group by group, and compares
  // it at each character of each marker with the look at the marker's first character.
  std::vector<bool> changes;
  LookAlong looks(rtf);
  for (const SeenMarker& marker : markers) changes.push_back(looks.Changes(marker));
  return changes;
}

}  // namespace report::check
