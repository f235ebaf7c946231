// Picture lines on the indexed text: the places read from the bytes around the markers, one hex text for all of them.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "report/embed_picture.h"
#include "report/field_text.h"
#include "report/file_access.h"
#include "report/hex_text.h"
#include "report/rules/markers.h"
#include "report/rules/picture_cut.h"
#include "toolkit/fields.h"

namespace report {

// The whole text as the picture search reads it, in positions 1-based.
class FieldText::Whole final : public PictureText {
 public:
  explicit Whole(const FieldText& text) : text_(text) {}

  int32_t BraceFrom(int32_t from) const override {
    return Counted(text_.FindByte('}', static_cast<uint64_t>(from) - 1, text_.length_));
  }
  int32_t BackslashIn(int32_t from, int32_t to) const override {
    return Counted(text_.FindLastByte('\\', static_cast<uint64_t>(from) - 1, static_cast<uint64_t>(to)));
  }

 private:
  static int32_t Counted(uint64_t position) { return position == kNoPosition ? 0 : static_cast<int32_t>(position + 1); }

  const FieldText& text_;
};

bool FieldText::Picture(std::string_view name, std::string_view path, PictureSeen* seen) {
  const std::string marker = PictureMarker(name);
  const std::string_view marker_name = NameOf(marker);
  if (name.find('#') != std::string_view::npos || marker_name.size() > longest_) return false;
  // Every place of the marker, overlapping ones too, left to right: its indexed stretches.
  std::vector<int32_t> markers;
  if (const uint32_t bucket = names_.Find(marker_name); bucket != NameIndex::kNone) {
    for (uint32_t s = buckets_[bucket]; s != kNone; s = stretches_[s].bucket_next) {
      markers.push_back(static_cast<int32_t>(order_.Begin(s)));  // the "#" before it, 1-based
    }
  }
  std::sort(markers.begin(), markers.end());
  // Without a marker the file would change nothing, and vorrel does not open it.
  if (markers.empty() && seen == nullptr) return true;

  // Where a picture of so many bytes goes, told to seen with its places: here, on the flat text
  // (its hex text at all its places costs the text's size anyway), or nowhere.
  enum class Goes { kNowhere, kHere, kFlat };
  PicturePlaces places;
  const auto decide = [&](uint64_t bytes) {
    places = FindPicturePlaces(Whole(*this), name, markers);
    if (seen != nullptr) {
      seen->bytes = bytes;
      seen->places = places;
    }
    if (!Embeddable(bytes) || places.stretches.empty() ||
        EmbeddedSize(length_, places, 2 * bytes) > toolkit::kMaxTextLength) {
      return Goes::kNowhere;
    }
    return 2 * bytes * places.stretches.size() >= length_ ? Goes::kFlat : Goes::kHere;
  };
  // From the last place to the first, so that the places before each stay where they were found.
  // The picture's group is the same bytes at every place: each place's piece points at them.
  const auto put_in = [&](std::string_view group) {
    std::vector<std::string_view> parts;
    for (auto stretch = places.stretches.rbegin(); stretch != places.stretches.rend(); ++stretch) {
      parts.assign(static_cast<size_t>(stretch->cut_groups), kPictureCutGroup);
      parts.push_back(group);
      ReplaceRange(static_cast<uint64_t>(stretch->first) - 1, static_cast<uint64_t>(stretch->last), parts);
    }
    if (seen != nullptr) seen->filled = static_cast<int32_t>(places.stretches.size());
  };

  // The file the last picture went in from, named again: its group is where it was.
  if (!last_picture_.group.empty() && last_picture_.path == path) {
    if (seen != nullptr) {
      seen->head = last_picture_.head;
      seen->read = true;
    }
    const Goes goes = decide((last_picture_.group.size() - kPictureGroupStart.size() - kPictureGroupEnd.size()) / 2);
    if (goes == Goes::kFlat) return false;
    if (goes == Goes::kHere) put_in(last_picture_.group);
    return true;
  }

  // As EmbedPicture reads the file: the places are found once its size is known, and its bytes
  // are made hex text only when the picture goes in.
  char* group = nullptr;  // room for the group and its hex text, once the picture goes in
  char* hex = nullptr;
  uint64_t hex_size = 0;
  uint64_t hex_written = 0;
  bool embedding = false;
  bool for_flat_text = false;
  std::string head;  // the file's first bytes, kept with its hex text
  const auto start = [&](uint64_t bytes) {
    const Goes goes = decide(bytes);
    for_flat_text = goes == Goes::kFlat;
    if (goes == Goes::kHere) {
      hex_size = 2 * bytes;
      group = Room(kPictureGroupStart.size() + static_cast<size_t>(hex_size) + kPictureGroupEnd.size());
      hex = std::copy(kPictureGroupStart.begin(), kPictureGroupStart.end(), group);
      std::copy(kPictureGroupEnd.begin(), kPictureGroupEnd.end(), hex + hex_size);
      embedding = true;
    }
    return embedding || (seen != nullptr && !for_flat_text);
  };
  const auto take = [&](std::string_view piece) {
    NoteHead(head, piece);
    if (!embedding) return;
    if (2 * uint64_t{piece.size()} > hex_size - hex_written) {
      embedding = false;  // more than the size it had: a file that changed as it was read
      return;
    }
    WriteHex(piece, hex + hex_written);
    hex_written += 2 * piece.size();
  };
  const bool read = ReadExistingFileInPieces(PictureFile(path), start, take);
  if (for_flat_text) return false;
  if (seen != nullptr) {
    seen->head = head;
    seen->read = read;
  }
  const size_t group_size = kPictureGroupStart.size() + static_cast<size_t>(hex_size) + kPictureGroupEnd.size();
  if (!read || !embedding || hex_written != hex_size) {
    if (group != nullptr) GiveBack(group_size);
    return true;
  }
  const std::string_view whole(group, group_size);
  last_picture_ = {std::string(path), whole, std::move(head)};
  put_in(whole);
  return true;
}

}  // namespace report
