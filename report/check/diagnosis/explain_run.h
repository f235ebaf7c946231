// Runs the data file over the template in memory, with vorrel's own walk, and says what each line did.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/check/result/check_result.h"

namespace report::check {

// The template's code page as its "\ansicpg" names it.
std::optional<int32_t> CodePage(std::string_view templ);

// True when text holds bytes from 128 up and they all form UTF-8 sequences.
bool LooksLikeUtf8(std::string_view text);

// The run of data over templ, line by line, then what the report would hold. Picture
// files are read from their paths as vorrel reads them. A line that fills nothing because
// its marker is among the split ones says so.
RunCheck CheckRun(std::string_view templ, std::string_view data, const std::vector<SplitMarker>& split);

}  // namespace report::check
