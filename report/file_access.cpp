// Whole-file reading and writing: every file vorrel touches is read or written in one piece.
#include "report/file_access.h"

#include <cstdint>
#include <new>
#include <utility>

#include "report/platform/file_system.h"
#include "toolkit/fields.h"

namespace report {
namespace {

bool UsableName(std::string_view name) { return !name.empty() && name.find_first_of("*?") == std::string_view::npos; }

// The one way vorrel opens a file for reading: existing files only, shared with nobody.
platform::File OpenWholeFile(std::string_view name) {
  if (!UsableName(name)) return {};
  return platform::File::OpenExisting(name);
}

// Reads the whole file in one read. A failed close spoils the result only when
// close_counts; content is set only when the result is true.
bool ReadWhole(std::string_view name, std::string& content, bool close_counts) {
  try {
    platform::File file = OpenWholeFile(name);
    if (!file.is_open()) return false;
    uint64_t size = 0;
    if (!file.Size(size) || size > toolkit::kMaxTextLength) return false;
    std::string bytes(static_cast<size_t>(size), '\0');
    size_t got = 0;
    if (size > 0 && !file.Read(bytes.data(), bytes.size(), got)) return false;
    bytes.resize(got);
    if (!file.Close() && close_counts) return false;
    content = std::move(bytes);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

std::string ReadWholeFile(std::string_view name) {
  std::string content;
  ReadWhole(name, content, /*close_counts=*/false);
  return content;
}

bool ReadExistingFile(std::string_view name, std::string& content) {
  if (ReadWhole(name, content, /*close_counts=*/true)) return true;
  content.clear();
  return false;
}

bool WriteWholeFile(std::string_view name, std::string_view content, std::string_view ending) {
  if (!UsableName(name) || content.size() > toolkit::kMaxTextLength ||
      ending.size() > toolkit::kMaxTextLength - content.size()) {
    return false;
  }
  try {
    // An existing target must be one we could write ourselves: not read-only, not held
    // by another opener, not a folder. It stays held until it has been replaced.
    platform::File target = platform::File::OpenExistingForWriting(name);
    if (!target.is_open() && (platform::HasFileEntry(name) || platform::IsFolder(name))) return false;
    // On any failure, memory included, the new file goes away with the replacement.
    platform::Replacement replacement(name);
    return replacement.is_open() && replacement.Write(content) && replacement.Write(ending) &&
           replacement.Commit(target);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace report
