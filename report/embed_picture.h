// Embeds a picture file as hex text in place of its "#PICTUREname#" markers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace report {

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
// in no stretch and stays too.
struct PicturePlaces {
  std::vector<PictureStretch> stretches;
  int32_t unclosed = 0;
};
PicturePlaces FindPicturePlaces(std::string_view text, std::string_view name);

// The whole file as upper-case hex digit pairs, or empty when it cannot be read or is empty.
std::string ReadFileAsHex(std::string_view path);

// Returns the template with every marker of name, with the RTF around it, replaced by
// the picture group of the file at path; unchanged when the file gives no hex text.
std::string EmbedPicture(std::string templ, std::string_view name, std::string_view path);

}  // namespace report
