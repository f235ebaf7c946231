// Closes the RTF groups a report leaves open, the writer's last step.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace report {

// Unescaped "{" minus unescaped "}" in text; "\{", "\}", "\\" and the data bytes of
// "\binN" are not counted. Negative when more groups close than open.
int64_t OpenRtfGroups(std::string_view text);

// An RTF text (one that begins with "{\rtf") with a "}" appended for every group left
// open; any other text, and a balanced one, comes back exactly as it was. Lets
// std::bad_alloc through when memory runs out: a half-closed report is never the result.
std::string BalanceRtfGroups(std::string text);

}  // namespace report
