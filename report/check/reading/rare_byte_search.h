// Searching RTF for a word by one of its bytes that RTF seldom holds.
#pragma once

#include <cstddef>
#include <string_view>

namespace report::check {

// The first place from `from` on where word stands in text, found by searching for its byte at
// rare and comparing the rest around each one: RTF is dense with the "\" and "{" that words begin
// with, where a plain search would stop every few bytes. npos when there is none.
// Example: FindByRareByte("{\\b x}{\\listtext 1.}", "{\\listtext", 8) is 6.
size_t FindByRareByte(std::string_view text, std::string_view word, size_t rare, size_t from = 0);

}  // namespace report::check
