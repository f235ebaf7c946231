// Picture embedding: a file's bytes as hex text in an RTF picture group, in place of each marker.
#include "report/embed_picture.h"

#include <cstdint>
#include <new>
#include <vector>

#include "report/file_access.h"
#include "report/hex_text.h"
#include "report/rules/picture_cut.h"
#include "toolkit/fields.h"

namespace report {
namespace {

constexpr std::string_view kGroupStart = "{\\*\\shppict{\\pict\\pngblip\r\n";
constexpr std::string_view kGroupEnd = "\r\n}}}";

// The group up to, not including, its last "\" (that of "\pngblip"): what is left of a
// group when the next marker has no "\" of its own before it and the cut starts there.
constexpr std::string_view kCutGroup = kGroupStart.substr(0, 17);

// The picture file's bytes; false when it cannot be read, is empty, or its hex text would
// pass 32-bit positions. The path is text from the data file, made a file name here.
bool ReadPicture(std::string_view path, std::string& content) {
  return ReadExistingFile(FileNameFromText(path), content) && !content.empty() &&
         content.size() <= toolkit::kMaxTextLength / 2;
}

}  // namespace

std::string ReadFileAsHex(std::string_view path) {
  try {
    std::string content;
    if (!ReadPicture(path, content)) return {};
    std::string hex;
    hex.reserve(2 * content.size());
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
