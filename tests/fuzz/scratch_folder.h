// Fuzz support: a folder of the fuzz process's own for the files a target writes.
#pragma once

#include <string>
#include <string_view>

namespace fuzz {

// Made on first use in memory-backed storage where there is some, removed at exit.
const std::string& ScratchFolder();

// Writes bytes as the file name in the scratch folder and returns its path.
std::string PutFile(std::string_view name, std::string_view bytes);

}  // namespace fuzz
