// The pictures' checks, kept flat: the places of every picture in one list, their texts in one string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/check/result/place.h"
#include "report/check/result/remark.h"
#include "toolkit/packed_texts.h"

namespace report::check {

// One stretch that a picture would replace, as a PictureList hands it out: its texts and
// problems are views into the list.
struct PicturePlace {
  Place marker, from, to;
  std::string_view removed_before, removed_after;  // what goes with the marker on either side
  std::span<const Remark> problems;                // what is wrong with the stretch (PictureCutProblems)
};

// One picture name, as a PictureList hands it out: views into the list. The remarks on its
// places are worded from them as the output is written (RemarksOf).
struct PictureCheck {
  std::string_view name;
  std::span<const Remark> remarks;  // the markers no stretch took, after the places' remarks
  uint32_t first_place = 0;         // its places in the list: from this one ...
  uint32_t places = 0;              // ... this many
};

// Every picture's check, in order, with the places of all of them one after another, so that
// thousands of pictures of one place each cost no vector, string or sentence each: a picture
// with no problem keeps the bytes of its name, its marker's place, where its ends lie from it,
// and its two removed texts, whose bytes are kept once for places one after another that
// remove the same. Example:
// AddPlace(a), AddPlace(b), Add("logo", {}), Add("photo", {}) holds "logo" at a and b, then
// "photo" with no place.
class PictureList {
 public:
  // Adds a place of the picture that the next Add closes.
  void AddPlace(const PicturePlace& place);
  // Adds a picture: its places are those added since the picture before.
  void Add(std::string_view name, const std::vector<Remark>& remarks);
  // Makes room for so many pictures and places at once, so that adding them grows no list.
  void Reserve(size_t pictures, size_t places) {
    pictures_.reserve(pictures);
    places_.reserve(places);
  }
  // Gives back the room the adding took beyond what is kept.
  void ShrinkToFit();

  size_t size() const { return pictures_.size(); }
  bool empty() const { return pictures_.empty(); }
  // The i'th picture, valid while the list lasts unchanged.
  PictureCheck operator[](size_t i) const;
  // The places of one of the list's pictures, left to right, valid while the list lasts unchanged.
  std::vector<PicturePlace> PlacesOf(const PictureCheck& picture) const;

 private:
  // A place in 24 bytes: its ends lie on its marker's line, so many bytes before and after the
  // marker, unless the place is among those whose ends are kept whole.
  struct Kept {
    PackedPlace marker;
    uint32_t back = 0, ahead = 0;  // from is so many bytes before the marker, to so many after
    uint32_t removed = 0;          // into removed_texts_
  };
  // A place's removed_before in removed_, its removed_after right after it: kept once for places
  // one after another that remove the same.
  struct Removed {
    uint32_t at = 0, before = 0, after = 0;
  };
  // The ends of a place that stretches over more than its marker's line.
  struct WholeEnds {
    uint32_t place = 0;
    PackedPlace from, to;
  };
  // Where a picture's places and remarks begin: each ends where the next one's begins.
  struct KeptPicture {
    uint32_t first_place = 0;
    uint32_t first_remark = 0;
  };
  std::string_view RemovedBefore(const Removed& removed) const;
  std::string_view RemovedAfter(const Removed& removed) const;

  std::vector<KeptPicture> pictures_;
  toolkit::PackedTexts names_;  // by picture
  std::vector<Remark> remarks_;
  std::vector<Kept> places_;
  uint32_t closed_places_ = 0;         // the places that belong to the pictures added
  std::vector<WholeEnds> whole_ends_;  // in order of their places
  std::vector<Removed> removed_texts_;
  std::string removed_;
  // The problems of the rare places that have any: the place each is about, in order.
  std::vector<uint32_t> problem_places_;
  std::vector<Remark> problems_;
};

}  // namespace report::check
