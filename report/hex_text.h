// Bytes as hex text, the form in which a picture goes into the report.
#pragma once

#include <string>
#include <string_view>

namespace report {

// Writes two upper-case hex digits for each byte of bytes, the high half first, to out, which
// has room for 2 * bytes.size() characters.
// Example: WriteHex("\x89\x50\x0A", out) writes "89500A".
void WriteHex(std::string_view bytes, char* out);

// Appends the hex text of bytes to out, whose memory is written once.
// Example: with out == "{", AppendHex(out, "\xFF") makes it "{FF".
void AppendHex(std::string& out, std::string_view bytes);

}  // namespace report
