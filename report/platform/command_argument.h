// vorrel's own rule for splitting a Windows command line into arguments: the seam's Windows
// command line uses it; it needs no system call, so it is built and tested natively too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace report::platform {

// command_line begins with the name vorrel was started under. n = 0 gives the argument
// text after that name; n >= 1 the n-th argument without its quotes, or empty text.
// Only the space separates; a quoted argument runs to the next quote and an empty
// quoted pair is not counted.
std::u16string CommandArgument(std::u16string_view command_line, int32_t n);

}  // namespace report::platform
