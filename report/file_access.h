// Whole-file reading and writing: every file vorrel touches is read or written in one piece.
#pragma once

#include <string>
#include <string_view>

namespace report {

// The whole content of an existing file, or empty text when it is missing, locked by
// another opener, a folder, unreadable, or the name is empty or holds "*" or "?".
// Reading never creates a file.
std::string ReadWholeFile(std::string_view name);

// Like ReadWholeFile, but false when any step fails, the final close included.
bool ReadExistingFile(std::string_view name, std::string& content);

// Replaces the file's whole content with content followed by ending. The new bytes go to
// a temporary file beside it, which then takes the target's place in one step: on any
// failure the target keeps its old bytes and no temporary file is left. False when
// anything failed.
bool WriteWholeFile(std::string_view name, std::string_view content, std::string_view ending = {});

}  // namespace report
