// Picture embedding: a file's bytes as hex text in an RTF picture group, in place of each marker.
#include "report/embed_picture.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "report/file_access.h"
#include "toolkit/fields.h"
#include "toolkit/numbers.h"

namespace report {
namespace {

constexpr std::string_view kGroupStart = "{\\*\\shppict{\\pict\\pngblip\r\n";
constexpr std::string_view kGroupEnd = "\r\n}}}";

// The group up to, not including, its last "\" (that of "\pngblip"): what is left of a
// group when the next marker has no "\" of its own before it and the cut starts there.
constexpr std::string_view kCutGroup = kGroupStart.substr(0, 17);

// The picture file's bytes; false when it cannot be read, is empty, or its hex text would
// pass 32-bit positions.
bool ReadPicture(std::string_view path, std::string& content) {
  return ReadExistingFile(path, content) && !content.empty() && content.size() <= toolkit::kMaxTextLength / 2;
}

// Appends bytes to out as upper-case hex digit pairs, two digits looked up at a time.
void AppendHex(std::string& out, std::string_view bytes) {
  char pairs[512];
  for (int i = 0; i < 256; ++i) std::memcpy(pairs + 2 * i, toolkit::HexText(i, 2).data(), 2);
  const size_t start = out.size();
  out.resize(start + 2 * bytes.size());
  char* to = out.data() + start;
  for (const char byte : bytes) {
    std::memcpy(to, pairs + 2 * static_cast<unsigned char>(byte), 2);
    to += 2;
  }
}

}  // namespace

// Each search goes on after the "}" just replaced, which is where a marker-by-marker
// replacement would go on after the group put in its place.
PicturePlaces FindPicturePlaces(std::string_view text, std::string_view name) {
  const std::string marker = "#PICTURE" + std::string(name) + "#";
  PicturePlaces places;
  std::vector<PictureStretch>& stretches = places.stretches;
  int32_t from = 1;
  int32_t back_limit = 1;  // the backward search for "\" need not look before this
  while (true) {
    const int32_t marker_at = toolkit::FindText(from, text, marker);
    if (marker_at == 0) break;
    const int32_t brace_at = toolkit::FindText(marker_at, text, "}");
    if (brace_at == 0) {
      places.unclosed = marker_at;  // nothing closes this marker: leave the rest of the text alone
      break;
    }
    const std::string_view look_back = text.substr(back_limit - 1, marker_at - back_limit + 1);
    const int32_t backslash_in_look_back = toolkit::FindText(-1, look_back, "\\");
    if (backslash_in_look_back != 0) {
      stretches.push_back({marker_at, back_limit + backslash_in_look_back - 1, brace_at, 0});
    } else if (!stretches.empty()) {
      // The last "\" before this marker is the one inside the group just put in.
      stretches.back().last = brace_at;
      ++stretches.back().cut_groups;
    } else {
      // No "\" anywhere before it: this marker stays, and the text up to it holds none.
      back_limit = marker_at;
      from = marker_at + toolkit::Length(marker);
      continue;
    }
    back_limit = brace_at + 1;
    from = brace_at + 1;
  }
  return places;
}

std::string ReadFileAsHex(std::string_view path) {
  try {
    std::string content;
    if (!ReadPicture(path, content)) return {};
    std::string hex;
    AppendHex(hex, content);
    return hex;
  } catch (const std::bad_alloc&) {
    return {};
  }
}

std::string EmbedPicture(std::string templ, std::string_view name, std::string_view path) {
  try {
    std::string content;
    if (!ReadPicture(path, content)) return templ;
    const PicturePlaces places = FindPicturePlaces(templ, name);
    const std::vector<PictureStretch>& stretches = places.stretches;
    if (stretches.empty()) return templ;

    // The result is built once, at its final size, after checking that size.
    const uint64_t hex_size = 2 * uint64_t{content.size()};
    const uint64_t group_size = kGroupStart.size() + hex_size + kGroupEnd.size();
    uint64_t size = templ.size();
    for (const PictureStretch& stretch : stretches) {
      size -= static_cast<uint64_t>(stretch.last - stretch.first + 1);
      size += group_size + static_cast<uint64_t>(stretch.cut_groups) * kCutGroup.size();
    }
    if (size > toolkit::kMaxTextLength) throw std::bad_alloc();
    std::string result;
    result.reserve(static_cast<size_t>(size));
    const std::string_view text = templ;
    size_t kept = 0;  // bytes of the template already copied or replaced
    size_t first_hex = std::string::npos;
    for (const PictureStretch& stretch : stretches) {
      result += text.substr(kept, static_cast<size_t>(stretch.first - 1) - kept);
      for (int i = 0; i < stretch.cut_groups; ++i) result += kCutGroup;
      result += kGroupStart;
      if (first_hex == std::string::npos) {
        first_hex = result.size();
        AppendHex(result, content);
      } else {
        // A copy of the first group's digits; the reserved room keeps them in place meanwhile.
        result.append(result, first_hex, static_cast<size_t>(hex_size));
      }
      result += kGroupEnd;
      kept = static_cast<size_t>(stretch.last);
    }
    result += text.substr(kept);
    return result;
  } catch (const std::bad_alloc&) {
    return templ;
  }
}

}  // namespace report
