// Test support: a fresh scratch folder of the test's own, so runs that share a machine never meet.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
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

// A UniqueFolder that goes away with the object, and the few things tests do in it.
// Example: ScratchFolder folder("vorrel-x-"); folder.Put("a.txt", "A"); folder.Get("a.txt") == "A".
class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view stem) : path_(UniqueFolder(stem)) {}
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The full name of an entry of the folder, as a program is given it.
  std::string Name(const std::string& name) const { return (path_ / name).string(); }
  // Writes the file's whole content and returns its full name.
  std::string Put(const std::string& name, const std::string& content) const {
    std::ofstream(path_ / name, std::ios::binary) << content;
    return Name(name);
  }
  // The file's whole content; empty when it cannot be read.
  std::string Get(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Every entry's name: a stray temporary file or a file made by a read shows up here.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.insert(entry.path().filename().string());
    return names;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace testing_support
