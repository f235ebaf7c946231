// Whole-file reading and writing, and the rules for file names, above the file-system seam.
#include "report/file_access.h"

#include <cstdint>
#include <new>
#include <utility>

#include "report/platform/file_system.h"
#include "toolkit/fields.h"

namespace report {
namespace {

constexpr size_t kLongestPath = 260;

bool UsableName(std::string_view name) { return !name.empty() && !HoldsWildcard(name); }

// Reads the whole file. A failed close spoils the result only when close_counts; content is
// set only when the result is true.
bool ReadWhole(std::string_view name, std::string& content, bool close_counts) {
  if (!UsableName(name)) return false;
  try {
    platform::File file = platform::File::OpenForReading(name);
    if (!file.is_open()) return false;
    uint64_t size = 0;
    if (!file.Size(size) || size > toolkit::kMaxTextLength) return false;
    std::string bytes(static_cast<size_t>(size), '\0');
    if (!file.Read(bytes.data(), bytes.size())) return false;
    if (!file.Close() && close_counts) return false;
    content = std::move(bytes);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

bool HoldsWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

bool FileExists(std::string_view name) {
  if (!UsableName(name) || name.back() == ':') return false;
  return platform::HasFileEntry(name);
}

bool FolderExists(std::string_view name) { return UsableName(name) && platform::IsFolder(name); }

std::string FolderOfPath(std::string_view path) {
  if (path.empty() || platform::NameLength(path) > kLongestPath) return {};
  const size_t cut = path.find_last_of(platform::FolderSeparators());
  if (cut == std::string_view::npos) return {};
  return std::string(path.substr(0, cut + 1));
}

std::string FileNameFromText(std::string_view text) { return platform::NameFromText(text); }

std::string TextFromFileName(std::string_view name) { return platform::TextFromName(name); }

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
    // On any failure, memory included, the temporary goes away with the replacement.
    platform::Replacement replacement(name);
    return replacement.is_open() && replacement.Write(content) && replacement.Write(ending) && replacement.Commit();
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace report
