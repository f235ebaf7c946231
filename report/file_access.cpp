// Whole-file reading and writing, and the rules for file names, above the file-system seam.
#include "report/file_access.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

#include "report/platform/file_system.h"
#include "toolkit/fields.h"

namespace report {
namespace {

constexpr size_t kLongestPath = 260;

bool UsableName(std::string_view name) { return !name.empty() && !HoldsWildcard(name); }

// The bytes a piecewise read brings in at a time.
constexpr size_t kPiece = size_t{1} << 20;

// Opens an existing regular file, learns its size and hands the open file to read(file, size)
// to read it whole; then closes it. A failed close spoils the result only when close_counts.
bool ReadExisting(std::string_view name, bool close_counts,
                  const std::function<bool(platform::File& file, uint64_t size)>& read) {
  if (!UsableName(name)) return false;
  try {
    platform::File file = platform::File::OpenForReading(name);
    if (!file.is_open()) return false;
    uint64_t size = 0;
    if (!file.Size(size) || size > toolkit::kMaxTextLength) return false;
    if (!read(file, size)) return false;
    return file.Close() || !close_counts;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Reads the whole file in one read; content is set only when the result is true.
bool ReadWhole(std::string_view name, std::string& content, bool close_counts) {
  std::string bytes;
  const bool read = ReadExisting(name, close_counts, [&bytes](platform::File& file, uint64_t size) {
    bytes.resize(static_cast<size_t>(size));
    return file.Read(bytes.data(), bytes.size());
  });
  if (read) content = std::move(bytes);
  return read;
}

}  // namespace

bool HoldsWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

bool FileExists(std::string_view name) {
  if (!UsableName(name) || name.back() == ':') return false;
  return platform::HasFileEntry(name);
}

bool FolderExists(std::string_view name) { return UsableName(name) && platform::IsFolder(name); }

Unreadable WhyUnreadable(std::string_view name) {
  if (FolderExists(name)) return Unreadable::kFolder;
  return FileExists(name) ? Unreadable::kNotReadable : Unreadable::kMissing;
}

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

bool ReadExistingFileInPieces(std::string_view name, const std::function<bool(uint64_t size)>& start,
                              const std::function<void(std::string_view piece)>& take) {
  return ReadExisting(name, /*close_counts=*/true, [&](platform::File& file, uint64_t size) {
    if (!start(size)) return false;
    std::string piece(static_cast<size_t>(std::min<uint64_t>(size, kPiece)), '\0');
    for (uint64_t left = size; left > 0;) {
      const auto count = static_cast<size_t>(std::min<uint64_t>(left, piece.size()));
      if (!file.Read(piece.data(), count)) return false;
      take(std::string_view(piece.data(), count));
      left -= count;
    }
    return true;
  });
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
