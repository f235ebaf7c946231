// Embeds a picture file as hex text in place of its "#PICTUREname#" markers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "report/rules/picture_cut.h"

namespace report {

// What a picture line's embedding met, gathered for an explanation. The file is then read
// whole even when the picture goes nowhere, so that its size and first bytes are known.
struct PictureSeen {
  bool read = false;     // the file was read to its end
  uint64_t bytes = 0;    // its size, once known
  std::string head;      // its first bytes, up to kPictureHeadSize
  PicturePlaces places;  // where the picture would go in the text the line was handed
  int32_t filled = 0;    // how many stretches it went into (0: none)
};
inline constexpr size_t kPictureHeadSize = 8;

// Whether a picture file of bytes bytes can go in: not empty, and its hex text within 32-bit positions.
bool Embeddable(uint64_t bytes);

// How long text_size bytes of text become with the picture group of hex_size digits at places.
// Example: one place of 5 bytes in a text of 20, and 4 digits: 20 - 5 + 27 + 4 + 5 == 51.
uint64_t EmbeddedSize(uint64_t text_size, const PicturePlaces& places, uint64_t hex_size);

// Adds to head, a file's first bytes as PictureSeen keeps them, from the next piece read.
void NoteHead(std::string& head, std::string_view piece);

// The picture file's name: the path is text in the system's code page, as a data file writes it.
std::string PictureFile(std::string_view path);

// The whole file as upper-case hex digit pairs, or empty when it cannot be read or is empty.
// The path is text in the system's code page, as a data file writes it (FileNameFromText).
std::string ReadFileAsHex(std::string_view path);

// Returns the template with every marker of name, with the RTF around it, replaced by
// the picture group of the file at path (text, as for ReadFileAsHex); unchanged when the
// file gives no hex text, and when memory runs out or the report would pass 2^31-1 bytes.
// With seen, it is told what the embedding met.
std::string EmbedPicture(std::string templ, std::string_view name, std::string_view path, PictureSeen* seen = nullptr);

}  // namespace report
