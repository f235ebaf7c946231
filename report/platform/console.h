// Text for people on the program's standard output and standard error, in the characters it holds.
#pragma once

#include <string_view>

namespace report::platform {

// Writes UTF-8 text to standard output. On Windows, where standard output is a console, the
// text is written with the wide console calls, so that every character shows whatever the
// console's code page; redirected to a file or a pipe, and elsewhere, the UTF-8 bytes are
// written as they are (on Windows each line ending as CR LF, as the C runtime writes text).
// WriteOutput("#PRÜFNR#\n") shows #PRÜFNR# on a Windows console and writes the 10 bytes of its
// UTF-8 to a file natively, 11 on Windows.
void WriteOutput(std::string_view text);

// The same for standard error, by the same rules: WriteError("cannot read \"Prüfung.rtf\"\n")
// shows the "ü" on a Windows console and writes its UTF-8 to a file.
void WriteError(std::string_view text);

}  // namespace report::platform
