// Fills the field markers that one data line names.
#pragma once

#include <string>
#include <string_view>

namespace report {

// Returns the template with "#KEY#" (one item) or "#KEY1#".."#KEYn#" (a list) filled
// from the line "KEY:value". The template is taken by value and handed back as it
// stood when memory runs out, so the run can go on with it.
std::string FillField(std::string templ, std::string_view line);

}  // namespace report
