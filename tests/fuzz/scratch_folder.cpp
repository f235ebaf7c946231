// Fuzz support: the scratch folder, with std::filesystem (the fuzz targets run natively only).
#include "tests/fuzz/scratch_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace fuzz {
namespace {

namespace fs = std::filesystem;

struct Folder {
  Folder() {
    // scripts/fuzz names a folder it removes afterwards: a fuzzer that stops on a finding or
    // at its time limit ends without running this destructor.
    const char* given = std::getenv("VORREL_FUZZ_SCRATCH");
    const fs::path shm = "/dev/shm";
    const fs::path base = given != nullptr ? fs::path(given) : fs::is_directory(shm) ? shm : fs::temp_directory_path();
    // Parallel fuzz jobs each have a folder of their own.
    path = base / ("vorrel-fuzz-" + std::to_string(std::random_device()()));
    fs::create_directories(path);
    name = path.string();
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  fs::path path;
  std::string name;
};

Folder& TheFolder() {
  static Folder folder;
  return folder;
}

}  // namespace

const std::string& ScratchFolder() { return TheFolder().name; }

std::string PutFile(std::string_view name, std::string_view bytes) {
  const fs::path path = TheFolder().path / fs::path(name);
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

}  // namespace fuzz
