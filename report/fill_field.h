// Fills the field markers that one data line names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace report {

// One marker a field line looked for, and how many times it stood in the text when its
// turn came. Only gathered when the caller asks (the template checker does, vorrel not).
// done is false for the replacement that was given up, when memory ran out or the text
// would have passed 2^31-1 bytes; its count is then 0.
struct MarkerFill {
  std::string marker;
  int32_t count = 0;
  bool done = true;
};

// Returns the template with "#KEY#" (one item) or "#KEY1#".."#KEYn#" (a list) filled
// from the line "KEY:value". The template is taken by value and handed back as it
// stood when memory runs out, so the run can go on with it.
std::string FillField(std::string templ, std::string_view line, std::vector<MarkerFill>* fills = nullptr);

// The same filling done on text in place, one marker replacement per step. When memory
// runs out it lets std::bad_alloc through with text as it stood before the failed step,
// so a caller that fills many copies (a table) can give up its whole step. With fills,
// each marker replaced is added to it in the order of the replacements.
void FillFieldInPlace(std::string& text, std::string_view line, std::vector<MarkerFill>* fills = nullptr);

}  // namespace report
