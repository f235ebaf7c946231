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
// Where(place) on the end of out, for the lines written by the thousand.
void AppendWhere(std::string& out, const Place& place);

// The text in double quotes, control bytes and bytes from 128 up written as <CR>, <LF>,
// <TAB> or <hex>. A text longer than 2 * keep bytes (keep > 0) shows its first and last
// keep bytes around " ... ".
std::string Quote(std::string_view text, size_t keep = 0);

// The text with its control bytes written as <CR>, <LF>, <TAB> or <hex> (ESC is <1B>), so that
// nothing from a template or data file reaches a terminal as a command; other bytes stay.
// Example: Shown("#A\x1b[2J#") == "#A<1B>[2J#".
std::string Shown(std::string_view text);

// Shown and Quote for text from the template or the data file, shown as text: each byte from
// 128 up becomes its character in the code page (upper_half, as CheckResult has it) written
// in UTF-8, and a byte the code page has no character for (or every such byte, with no code
// page) is written as <hex>. Example: with code page 1252, ShownAsText("#PR\xdcFNR#", page)
// is "#PRÜFNR#" in UTF-8, and QuoteAsText("\x81", page) is "\"<81>\"".
std::string ShownAsText(std::string_view text, const UpperHalf* upper_half);
std::string QuoteAsText(std::string_view text, const UpperHalf* upper_half, size_t keep = 0);

// "1 row", "3 rows".
std::string Counted(int64_t count, std::string_view noun);

// A count up to ten in words, as a rule's numbers read in a sentence; a larger one in digits.
// Example: InWords(5) == "five", InWords(12) == "12".
std::string InWords(int64_t count);

// Where to put back a table's end marker that is missing after its start marker, as happens
// when a word processor saves again a table whose end marker stood between its rows and after
// its last row. Example: for "#ItemsTABLE#", "type #ItemsTABLE# again in a paragraph of its
// own right after the last row to repeat, then run vorrel-check --fix (...)".
std::string EndMarkerAdvice(std::string_view end_marker);

// What to do about a table that is not between its markers: "a word processor may have left
// it out (...): put the table in the text itself, between the markers".
std::string NoTableAdvice();

// "A", "A and B", "A, B and C".
std::string ListOf(const std::vector<std::string>& items);

// Why a word processor's document was not converted to RTF and what to do instead, for each
// end but kConverted: ConversionFailure(ConversionEnd::kNoConverter, "a.odt", 120) begins
// "cannot convert \"a.odt\" to RTF: LibreOffice's soffice was not found".
std::string ConversionFailure(ConversionEnd end, std::string_view shown_name, int seconds);

// The line that tells of a conversion, its time in tenths of a second:
// ConversionDone("a.odt", 1.44) is "Converted \"a.odt\" to RTF with LibreOffice in 1.4 s".
std::string ConversionDone(std::string_view shown_name, double seconds);

}  // namespace report::check
