// What a picture line puts in and what it replaces: the picture group, and for each
// "#PICTUREname#" the stretch from the last "\" before it through the first "}" after it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace report {

// The picture group put in place of each stretch: the file's bytes as hex text between the
// start and the end.
inline constexpr std::string_view kPictureGroupStart = "{\\*\\shppict{\\pict\\pngblip\r\n";
inline constexpr std::string_view kPictureGroupEnd = "\r\n}}}";

// The group start up to, not including, its last "\" (that of "\pngblip"): what is left of a
// group when the next marker has no "\" of its own before it and its cut starts there.
inline constexpr std::string_view kPictureCutGroup = kPictureGroupStart.substr(0, kPictureGroupStart.rfind('\\'));

// One stretch of the template that a picture replaces: from the last "\" before a marker
// through the first "}" at or after it (1-based, both included). A later marker with no "\"
// of its own after this stretch would have its cut begin inside the group put in here: the
// stretch then reaches on through that marker's "}", and cut_groups counts such markers.
struct PictureStretch {
  int32_t marker = 0;  // the marker whose "\" begins the stretch
  int32_t first = 0;
  int32_t last = 0;
  int cut_groups = 0;
};

// What a marker-by-marker replacement of name's markers would touch, found in the untouched
// text. unclosed is the first marker with no "}" at or after it, 0 when there is none: that
// marker and the text after it stay as they are. A marker with no "\" anywhere before it is
// in no stretch and stays too. Example: in "{\f0 #PICTUREp#}" the one stretch runs from the
// "\" at 2 through the "}" at 16; with the marker go "\f0 " and "}".
struct PicturePlaces {
  std::vector<PictureStretch> stretches;
  int32_t unclosed = 0;
};
PicturePlaces FindPicturePlaces(std::string_view text, std::string_view name);

// The same search with every place of name's marker already known: markers holds each 1-based
// position where "#PICTUREname#" stands, left to right, overlapping ones too (as FindText finds
// them from any position). A check of thousands of pictures looks them up once.
PicturePlaces FindPicturePlaces(std::string_view text, std::string_view name, std::span<const int32_t> markers);

// A text as the picture search reads it, however it is held: the search asks only for the bytes
// around the markers. Positions are 1-based.
class PictureText {
 public:
  virtual ~PictureText() = default;
  // The first "}" at or after from; 0 when there is none.
  virtual int32_t BraceFrom(int32_t from) const = 0;
  // The last "\" from from through to, both included; 0 when there is none.
  virtual int32_t BackslashIn(int32_t from, int32_t to) const = 0;
};

// The same search on a text held in some other form, with its markers known as above: the
// walk's indexed text reads only the bytes a picture touches.
PicturePlaces FindPicturePlaces(const PictureText& text, std::string_view name, std::span<const int32_t> markers);

}  // namespace report
