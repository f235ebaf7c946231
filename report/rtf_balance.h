// Closes the RTF groups a report leaves open, the writer's last step.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace report {

// True when text begins with "{\rtf": only such a text has the groups it leaves open closed.
// Example: true for "{\rtf1 x", false for " {\rtf1 x".
bool IsRtfText(std::string_view text);

// What an RTF text (one that IsRtfText) needs after it to close every group it
// leaves open: one "}" per open group, as GroupBalance counts them. Empty for any other text and for a balanced one.
// Lets std::bad_alloc through when memory runs out, or when the text and its braces
// together would pass 32-bit positions: a half-closed report is never written.
std::string ClosingBraces(std::string_view text);

}  // namespace report
