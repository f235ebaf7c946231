// Windows only: conversions between the ANSI code page and UTF-16 for the Windows seam files.
#pragma once

#include <string>
#include <string_view>

namespace report::platform {

// The system's standard conversions (composed characters preferred); empty on failure.
std::wstring ToWide(std::string_view text);
std::string ToCodePage(std::u16string_view text);

}  // namespace report::platform
