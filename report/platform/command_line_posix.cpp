// POSIX: the arguments are argv as given; an empty one is dropped, like Windows' empty "".
#include "report/platform/command_line.h"

namespace report::platform {

std::vector<std::string> ProgramArguments(int argc, char** argv, size_t most) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc && arguments.size() < most; ++i) {
    if (argv[i] != nullptr && argv[i][0] != '\0') arguments.emplace_back(argv[i]);
  }
  return arguments;
}

bool IsSystemHelpSwitch(std::string_view) { return false; }

}  // namespace report::platform
