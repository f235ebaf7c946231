// The names of the temporary files that replace a file: <prefix>~vorrel<process>-<attempt>.tmp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace report::platform {

// How many names one run tries before it gives up: attempts 0 to 99.
constexpr int kTemporaryAttempts = 100;

// The file name, without a folder, of a replacement's temporary. The prefix is "." natively,
// which hides it from listings; Windows gives none. TemporaryName(".", 412, 0) is
// ".~vorrel412-0.tmp".
std::string TemporaryName(std::string_view prefix, uint64_t process, int attempt);

// True when TemporaryName could have made the file name with that prefix, for a process number
// that fits 32 bits and an attempt below kTemporaryAttempts, both written without leading zeros:
// only such files are ever removed as another run's leftovers.
// IsTemporaryName(".", ".~vorrel412-0.tmp") is true; IsTemporaryName(".", ".~vorrel412-0.tmp.bak"),
// IsTemporaryName(".", "~vorrel412-0.tmp"), IsTemporaryName(".", ".~vorrel412-100.tmp") and
// IsTemporaryName(".", ".~vorrel0412-0.tmp") are false.
bool IsTemporaryName(std::string_view prefix, std::string_view name);

}  // namespace report::platform
