// The run driver: checks the three names, walks the data lines and writes the report.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace report {

// False when the name is empty, holds "*" or "?", or ends with ":"; otherwise true when
// the file system has an entry of that name that is not a folder.
bool FileExists(std::string_view name);

// False when the name is empty or holds "*" or "?"; otherwise true when it is a folder.
bool FolderExists(std::string_view name);

// The path up to and including its last folder separator ("\" or ":" on Windows, "/"
// elsewhere); empty when it has none, or is empty or longer than 260 characters.
std::string FolderOfPath(std::string_view path);

// The template after every line of the data text has been handed to its operation.
// Lets std::bad_alloc through only when the data text cannot be cut into lines.
std::string ApplyData(std::string templ, std::string data);

// The whole run over arguments: data file, template and report (later ones ignored).
// Nothing is written unless every check passes and both inputs read; always returns 0.
int RunReport(const std::vector<std::string>& arguments);

}  // namespace report
