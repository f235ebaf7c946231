// The names of the temporary files that replace a file: <prefix>~vorrel<process>-<attempt>.tmp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace report::platform {

// The file name, without a folder, of a replacement's temporary. The prefix is "." natively,
// which hides it from listings; Windows gives none. TemporaryName(".", 412, 0) is
// ".~vorrel412-0.tmp".
std::string TemporaryName(std::string_view prefix, uint64_t process, int attempt);

// True when TemporaryName could have made the file name with that prefix: only such files are
// ever removed as another run's leftovers. IsTemporaryName(".", ".~vorrel412-0.tmp") is true,
// IsTemporaryName(".", ".~vorrel412-0.tmp.bak") and IsTemporaryName(".", "~vorrel412-0.tmp")
// are false.
bool IsTemporaryName(std::string_view prefix, std::string_view name);

}  // namespace report::platform
