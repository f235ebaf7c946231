// Test support: a fresh scratch folder of the test's own, so runs that share a machine never meet.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <string_view>

namespace testing_support {

// A new, empty folder under the system's temporary folder, named stem followed by random
// digits. Creating it is the test for uniqueness: a name another run holds is never reused.
// Example: UniqueFolder("vorrel-oom-") is /tmp/vorrel-oom-2837461923 or the like.
inline std::filesystem::path UniqueFolder(std::string_view stem) {
  std::random_device random;
  for (;;) {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / (std::string(stem) + std::to_string(random()));
    if (std::filesystem::create_directory(path)) return path;
  }
}

}  // namespace testing_support
