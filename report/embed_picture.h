// Embeds a picture file as hex text in place of its "#PICTUREname#" markers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace report {

// The whole file as upper-case hex digit pairs, or empty when it cannot be read or is empty.
// The path is text in the system's code page, as a data file writes it (FileNameFromText).
std::string ReadFileAsHex(std::string_view path);

// Returns the template with every marker of name, with the RTF around it, replaced by
// the picture group of the file at path (text, as for ReadFileAsHex); unchanged when the
// file gives no hex text, and when memory runs out or the report would pass 2^31-1 bytes.
// With places_filled, it is told how many stretches the picture went into (0: none).
std::string EmbedPicture(std::string templ, std::string_view name, std::string_view path,
                         int32_t* places_filled = nullptr);

}  // namespace report
