// POSIX: standard output and standard error take the UTF-8 bytes as they are.
#include <cstdio>

#include "report/platform/console.h"

namespace report::platform {

void WriteOutput(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void WriteError(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }

}  // namespace report::platform
