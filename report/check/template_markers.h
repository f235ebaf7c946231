// Finds the markers of a template, and text that only reads as a marker once RTF markup is ignored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/check/check_result.h"

namespace report::check {

// Turns byte offsets of one text into places (line and column).
class Places {
 public:
  explicit Places(std::string_view text);
  Place At(int64_t offset) const;

 private:
  std::vector<int64_t> line_starts_;
};

// The characters a reader of the RTF sees, each with the stretch of the file it comes from.
// Braces and control words show nothing (a paragraph, cell or row end shows as a line break,
// a tab as a tab), "\'hh" shows its byte, "\{", "\}" and "\\" their character; CR and LF in
// the file show nothing; groups that hold no text (fonts, colours, styles, document
// information, pictures, and every "{\*" group) are left out whole.
struct VisibleText {
  std::string text;
  std::vector<int32_t> from;    // 0-based offset of each character's source
  std::vector<int32_t> length;  // bytes of that source: 1 for a plain byte
};
VisibleText ReadVisibleText(std::string_view rtf);

// Every "#NAME#" in text, left to right, named by what fills it. A marker's name holds
// letters, digits, "_", "-", "." and bytes from 128 up.
std::vector<FoundMarker> FindMarkers(std::string_view text, const Places& places);

// Markers that the reader sees but that markup, a line break or an escape interrupts in
// the file, so no data line can fill them.
std::vector<SplitMarker> FindSplitMarkers(std::string_view rtf, const Places& places);

}  // namespace report::check
