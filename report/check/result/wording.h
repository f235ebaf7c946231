// Small pieces of the checker's plain-words remarks: places, quoted template text, counts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/check/result/check_result.h"

namespace report::check {

// "12:40 (byte 2301)".
std::string Where(const Place& place);

// The text in double quotes, control bytes and bytes from 128 up written as <CR>, <LF>,
// <TAB> or <hex>. A text longer than 2 * keep bytes (keep > 0) shows its first and last
// keep bytes around " ... ".
std::string Quote(std::string_view text, size_t keep = 0);

// The text with its control bytes written as <CR>, <LF>, <TAB> or <hex> (ESC is <1B>), so that
// nothing from a template or data file reaches a terminal as a command; other bytes stay.
// Example: Shown("#A\x1b[2J#") == "#A<1B>[2J#".
std::string Shown(std::string_view text);

// "1 row", "3 rows".
std::string Counted(int64_t count, std::string_view noun);

// A count up to ten in words, as a rule's numbers read in a sentence; a larger one in digits.
// Example: InWords(5) == "five", InWords(12) == "12".
std::string InWords(int64_t count);

// "A", "A and B", "A, B and C".
std::string ListOf(const std::vector<std::string>& items);

}  // namespace report::check
