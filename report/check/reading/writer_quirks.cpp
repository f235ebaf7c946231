// Finding list items' text in "{\listtext}" and markers with "%23" in field instructions.
#include "report/check/reading/writer_quirks.h"

#include <algorithm>
#include <array>

#include "report/check/reading/rare_byte_search.h"
#include "report/rules/markers.h"
#include "report/rules/rtf_lexer.h"

namespace report::check {
namespace {

constexpr std::string_view kListText = "{\\listtext";
constexpr size_t kListTextRareByte = 8;  // its "x"
constexpr std::string_view kFieldInstruction = "\\fldinst";
constexpr std::string_view kEncodedHash = "%23";

// Words that show something (a character, a break) rather than set the look of the text.
bool Shows(std::string_view name) {
  static constexpr std::array<std::string_view, 9> kShowing = {"par",  "line", "cell", "row", "sect",
                                                               "page", "tab",  "u",    "bin"};
  return std::find(kShowing.begin(), kShowing.end(), name) != kShowing.end();
}

// The words of a group or its text, as they are given again elsewhere: ending in a space when
// the last one would otherwise run into what follows.
std::string Ended(std::string words) {
  if (!words.empty() && words.back() != ' ' && words.back() != '}') words += ' ';
  return words;
}

ListTextGroup ReadListText(std::string_view rtf, size_t begin) {
  ListTextGroup group;
  group.begin = begin;
  group.end = GroupEnd(rtf, begin);
  group.cut = std::string_view::npos;
  std::vector<std::string> levels;
  RtfLexer lexer(rtf, begin);
  for (RtfToken token = lexer.Next(); token.kind != RtfKind::kEnd && token.begin < group.end; token = lexer.Next()) {
    if (token.kind == RtfKind::kGroupStart) {
      RtfLexer ahead(rtf, token.end);
      if (const RtfToken first = ahead.Next(); first.kind == RtfKind::kControlSymbol && first.name == "*") {
        lexer = RtfLexer(rtf, GroupEnd(rtf, token.begin));  // a destination: nothing of the text's look
        continue;
      }
      levels.emplace_back();
    } else if (token.kind == RtfKind::kGroupEnd) {
      if (!levels.empty()) levels.pop_back();
    } else if (token.kind == RtfKind::kControlWord && !levels.empty()) {
      if (token.name == "tab") {
        group.cut = token.end;
        for (std::string& words : levels) group.formatting.push_back(Ended(std::move(words)));
        break;
      }
      if (token.name != "listtext" && !Shows(token.name))
        levels.back().append(rtf.substr(token.begin, token.end - token.begin));
    }
  }
  const size_t text = group.cut == std::string_view::npos ? begin : group.cut;
  const std::string_view after = rtf.substr(text, group.end - text);
  for (const MarkerSpan& span : FindMarkerSpans(after)) {
    group.markers.emplace_back(after.substr(span.first, span.last - span.first + 1));
  }
  return group;
}

// The stretch of text[at...] that is "#" or "%23", 0 when neither stands there.
size_t HashAt(std::string_view text, size_t at) {
  if (at < text.size() && text[at] == '#') return 1;
  return text.substr(at).starts_with(kEncodedHash) ? kEncodedHash.size() : 0;
}

void FindEncodedIn(std::string_view rtf, size_t begin, size_t end, std::vector<EncodedMarker>& found) {
  const std::string_view text = rtf.substr(begin, end - begin);
  for (size_t at = 0; at < text.size();) {
    const size_t open = HashAt(text, at);
    if (open == 0) {
      ++at;
      continue;
    }
    size_t stop = at + open;
    while (stop < text.size() && IsMarkerNameByte(text[stop])) ++stop;
    const size_t close = HashAt(text, stop);
    if (close == 0 || stop == at + open) {
      at = stop > at + open ? stop : at + open;
      continue;
    }
    if (open + close > 2) {
      const std::string_view name = text.substr(at + open, stop - at - open);
      found.push_back({begin + at, begin + stop + close, "#" + std::string(name) + "#"});
    }
    at = stop + close;
  }
}

}  // namespace

bool MayHoldWriterQuirks(std::string_view rtf) {
  return FindByRareByte(rtf, kListText, kListTextRareByte) != std::string_view::npos ||
         rtf.find(kEncodedHash) != std::string_view::npos;
}

std::vector<ListTextGroup> FindListTextWithMarkers(std::string_view rtf) {
  std::vector<ListTextGroup> groups;
  size_t searched = 0;  // a group inside one already read is part of it
  for (size_t at = FindByRareByte(rtf, kListText, kListTextRareByte); at != std::string_view::npos;
       at = FindByRareByte(rtf, kListText, kListTextRareByte, at + 1)) {
    if (at < searched) continue;
    // "{\listtextx" is another word.
    const size_t after = at + kListText.size();
    if (after < rtf.size() && ((rtf[after] >= 'a' && rtf[after] <= 'z') || (rtf[after] >= 'A' && rtf[after] <= 'Z'))) {
      continue;
    }
    ListTextGroup group = ReadListText(rtf, at);
    searched = group.end;
    if (!group.markers.empty()) groups.push_back(std::move(group));
  }
  return groups;
}

std::vector<EncodedMarker> FindEncodedMarkers(std::string_view rtf) {
  std::vector<EncodedMarker> found;
  if (rtf.find(kEncodedHash) == std::string_view::npos) return found;
  size_t searched = 0;  // instructions inside one already read are not read again
  for (size_t at = rtf.find(kFieldInstruction); at != std::string_view::npos;
       at = rtf.find(kFieldInstruction, at + 1)) {
    // The group the instruction opens: "{\*\fldinst" or "{\fldinst".
    const size_t begin = at >= 3 && rtf.substr(at - 3, 3) == "{\\*" ? at - 3
                         : at >= 1 && rtf[at - 1] == '{'            ? at - 1
                                                                    : at;
    if (rtf[begin] != '{' || begin < searched) continue;
    const size_t end = GroupEnd(rtf, begin);
    RtfLexer lexer(rtf, begin);
    for (RtfToken token = lexer.Next(); token.kind != RtfKind::kEnd && token.begin < end; token = lexer.Next()) {
      if (token.kind == RtfKind::kText) FindEncodedIn(rtf, token.begin, token.end, found);
    }
    searched = end;
  }
  return found;
}

}  // namespace report::check
