// The arguments vorrel was started with, as the platform hands them over.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace report::platform {

// The program's arguments after its own name, as file names (file_system.h), with empty ones
// left out. On Windows the UTF-16 command line is split by vorrel's own rule (CommandArgument),
// argc/argv are not looked at, and each argument becomes UTF-8 exactly (one that cannot, with
// an unpaired surrogate, becomes empty text and so names no file); elsewhere they are argv as
// given. At most `most` of them: vorrel uses three and looks at nothing after them.
std::vector<std::string> ProgramArguments(int argc, char** argv, size_t most = 3);

// True for the help switch of the system's own programs where it is not also a name: "/?" on
// Windows (where "?" may stand in no file name); elsewhere nothing, since "/?" names a file.
bool IsSystemHelpSwitch(std::string_view argument);

}  // namespace report::platform
