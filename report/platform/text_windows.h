// Windows only: the conversions between UTF-16, UTF-8 and the ANSI code page that names need.
#pragma once

#include <string>
#include <string_view>

namespace report::platform {

// Exact conversions: empty when the text cannot be converted without a change (an unpaired
// surrogate, bytes that are not UTF-8 or not valid in the code page) or is empty.
std::string Utf8FromWide(std::wstring_view text);
std::wstring WideFromUtf8(std::string_view text);
// From the ANSI code page, composed characters preferred.
std::wstring WideFromCodePage(std::string_view text);

// To the ANSI code page for showing: a character it lacks becomes the system's nearest choice.
std::string CodePageFromWide(std::wstring_view text);

}  // namespace report::platform
