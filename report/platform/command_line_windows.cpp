// Windows: the command line as GetCommandLineW gives it, split by vorrel's own rule.
#include <windows.h>

#include "report/platform/command_argument.h"
#include "report/platform/command_line.h"
#include "report/platform/text_windows.h"

namespace report::platform {

std::vector<std::string> ProgramArguments(int, char**, size_t most) {
  const wchar_t* line = GetCommandLineW();
  const std::u16string text(reinterpret_cast<const char16_t*>(line ? line : L""));
  std::vector<std::string> arguments;
  for (int32_t n = 1; arguments.size() < most; ++n) {
    const std::u16string argument = CommandArgument(text, n);
    if (argument.empty()) break;
    // A name that UTF-8 cannot hold exactly (an unpaired surrogate) stays empty: it names no file.
    arguments.push_back(Utf8FromWide({reinterpret_cast<const wchar_t*>(argument.data()), argument.size()}));
  }
  return arguments;
}

}  // namespace report::platform
