// The arguments vorrel was started with, as the platform hands them over.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace report::platform {

// The program's arguments after its own name, in the system's code page, with empty ones
// left out. On Windows the command line is split by vorrel's own rule (CommandArgument)
// and argc/argv are not looked at; elsewhere they are argv as given. At most `most` of
// them: vorrel uses three and looks at nothing after them.
std::vector<std::string> ProgramArguments(int argc, char** argv, size_t most = 3);

}  // namespace report::platform
