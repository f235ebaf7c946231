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
std::string PictureFile(std::string_view path) { return FileNameFromText(path); }

bool Embeddable(uint64_t bytes) { return bytes > 0 && bytes <= toolkit::kMaxTextLength / 2; }

uint64_t EmbeddedSize(uint64_t text_size, const PicturePlaces& places, uint64_t hex_size) {
  const uint64_t group_size = kPictureGroupStart.size() + hex_size + kPictureGroupEnd.size();
  uint64_t size = text_size;
  for (const PictureStretch& stretch : places.stretches) {
    size -= static_cast<uint64_t>(stretch.last - stretch.first + 1);
    size += group_size + static_cast<uint64_t>(stretch.cut_groups) * kPictureCutGroup.size();
  }
  return size;
}

void NoteHead(std::string& head, std::string_view piece) {
  if (head.size() < kPictureHeadSize) head += piece.substr(0, kPictureHeadSize - head.size());
}

std::string ReadFileAsHex(std::string_view path) {
  try {
    std::string hex;
    const auto start = [&hex](uint64_t bytes) {
      if (!Embeddable(bytes)) return false;
      hex.reserve(static_cast<size_t>(2 * bytes));
      return true;
    };
    const auto take = [&hex](std::string_view piece) { AppendHex(hex, piece); };
    if (!ReadExistingFileInPieces(PictureFile(path), start, take)) return {};
    return hex;
  } catch (const std::bad_alloc&) {
    return {};
  }
}

std::string EmbedPicture(std::string templ, std::string_view name, std::string_view path, PictureSeen* seen) {
  try {
    // The result is built once, at its final size, the file's bytes turned into hex text as
    // they are read, right where the first group holds them.
    const std::string_view text = templ;
    PicturePlaces places;
    std::string result;
    bool embedding = false;
    size_t kept = 0;  // bytes of the template already copied or replaced
    const auto open_group = [&](const PictureStretch& stretch) {
      result += text.substr(kept, static_cast<size_t>(stretch.first - 1) - kept);
      for (int i = 0; i < stretch.cut_groups; ++i) result += kPictureCutGroup;
      result += kPictureGroupStart;
    };
    uint64_t hex_size = 0;
    size_t first_hex = 0;
    // Whether the picture goes in: the file's size and the places decide, before any byte is read.
    const auto fits = [&](uint64_t bytes) {
      if (!Embeddable(bytes)) return false;
      if (seen == nullptr) places = FindPicturePlaces(text, name);
      if (places.stretches.empty()) return false;
      hex_size = 2 * bytes;
      const uint64_t size = EmbeddedSize(text.size(), places, hex_size);
      if (size > toolkit::kMaxTextLength) return false;
      result.reserve(static_cast<size_t>(size));
      open_group(places.stretches.front());
      first_hex = result.size();
      return true;
    };
    const auto start = [&](uint64_t bytes) {
      if (seen != nullptr) {
        seen->bytes = bytes;
        places = FindPicturePlaces(text, name);
        seen->places = places;
      }
      embedding = fits(bytes);
      // An explanation reads on for the file's first bytes and to learn whether it reads to its end.
      return embedding || seen != nullptr;
    };
    const auto take = [&](std::string_view piece) {
      if (seen != nullptr) NoteHead(seen->head, piece);
      if (embedding) AppendHex(result, piece);
    };
    const bool read = ReadExistingFileInPieces(PictureFile(path), start, take);
    if (seen != nullptr) seen->read = read;
    if (!read || !embedding) return templ;

    const std::vector<PictureStretch>& stretches = places.stretches;
    for (size_t k = 0; k < stretches.size(); ++k) {
      if (k > 0) {
        open_group(stretches[k]);
        // A copy of the first group's digits; the reserved room keeps them in place meanwhile.
        result.append(result, first_hex, static_cast<size_t>(hex_size));
      }
      result += kPictureGroupEnd;
      kept = static_cast<size_t>(stretches[k].last);
    }
    result += text.substr(kept);
    if (seen != nullptr) seen->filled = static_cast<int32_t>(stretches.size());
    return result;
  } catch (const std::bad_alloc&) {
    return templ;
  }
}

}  // namespace report
