// Windows: the file system through CreateFileW and friends, with error boxes kept away.
#include <windows.h>

#include "report/platform/file_system.h"
#include "report/platform/text_windows.h"

namespace report::platform {
namespace {

// A missing disk or a bad drive must never bring up a system dialog: every file call
// runs with these error boxes off, and the caller's mode comes back afterwards.
class QuietErrors {
 public:
  QuietErrors() : saved_(SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX)) {}
  ~QuietErrors() { SetErrorMode(saved_); }
  QuietErrors(const QuietErrors&) = delete;
  QuietErrors& operator=(const QuietErrors&) = delete;

 private:
  UINT saved_;
};

// The UTF-16 name, or empty when it cannot name a file: an embedded NUL would make the
// system open a shorter name than the one given.
std::wstring WideName(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) return {};
  return ToWide(name);
}

HANDLE Handle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

HANDLE OpenNoSharing(const std::wstring& name, DWORD access, DWORD creation) {
  QuietErrors quiet;
  return CreateFileW(name.c_str(), access, 0, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::string_view FolderSeparators() { return "\\:"; }

bool HasFileEntry(std::string_view name) {
  const std::wstring wide = WideName(name);
  if (wide.empty()) return false;
  WIN32_FIND_DATAW found;
  QuietErrors quiet;
  const HANDLE search = FindFirstFileW(wide.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsFolder(std::string_view name) {
  const std::wstring wide = WideName(name);
  if (wide.empty()) return false;
  QuietErrors quiet;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

File File::OpenExisting(std::string_view name) {
  const std::wstring wide = WideName(name);
  if (wide.empty()) return {};
  HANDLE handle = OpenNoSharing(wide, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  // A read-only file can still be read.
  if (handle == INVALID_HANDLE_VALUE) handle = OpenNoSharing(wide, GENERIC_READ, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) return {};
  return File(reinterpret_cast<intptr_t>(handle));
}

File File::OpenExistingForWriting(std::string_view name) {
  const std::wstring wide = WideName(name);
  if (wide.empty()) return {};
  // Windows refuses to write a read-only file, but not every implementation of its calls
  // does so for a privileged user; the attribute itself decides.
  {
    QuietErrors quiet;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) return {};
  }
  const HANDLE handle = OpenNoSharing(wide, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) return {};
  return File(reinterpret_cast<intptr_t>(handle));
}

bool File::Size(uint64_t& size) {
  QuietErrors quiet;
  if (GetFileType(Handle(handle_)) != FILE_TYPE_DISK) {
    size = 0;
    return true;
  }
  LARGE_INTEGER length;
  if (!GetFileSizeEx(Handle(handle_), &length) || length.QuadPart < 0) return false;
  size = static_cast<uint64_t>(length.QuadPart);
  return true;
}

bool File::Read(char* buffer, size_t count, size_t& got) {
  got = 0;
  if (count > MAXDWORD) return false;
  DWORD read = 0;
  QuietErrors quiet;
  if (!ReadFile(Handle(handle_), buffer, static_cast<DWORD>(count), &read, nullptr)) return false;
  got = read;
  return true;
}

bool File::Write(std::string_view bytes) {
  QuietErrors quiet;
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > MAXDWORD ? MAXDWORD : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(Handle(handle_), bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

bool File::Flush() {
  QuietErrors quiet;
  return FlushFileBuffers(Handle(handle_)) != 0;
}

bool File::Close() {
  if (handle_ == kClosed) return true;
  const HANDLE handle = Handle(handle_);
  handle_ = kClosed;
  QuietErrors quiet;
  return CloseHandle(handle) != 0;
}

struct Replacement::Names {
  std::wstring temp;
  std::wstring target;
};

Replacement::Replacement(std::string_view target) : names_(std::make_unique<Names>()) {
  names_->target = WideName(target);
  if (names_->target.empty()) return;
  // The system takes "/" as a separator too, so the folder part ends at any of them.
  const size_t cut = target.find_last_of("\\/:");
  const std::string folder(cut == std::string_view::npos ? std::string_view() : target.substr(0, cut + 1));
  const std::string stem = folder + "~vorrel" + std::to_string(GetCurrentProcessId()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring candidate = WideName(stem + std::to_string(attempt) + ".tmp");
    if (candidate.empty()) return;
    const HANDLE handle = OpenNoSharing(candidate, GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    if (handle != INVALID_HANDLE_VALUE) {
      names_->temp = std::move(candidate);
      file_ = File(reinterpret_cast<intptr_t>(handle));
      return;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return;
  }
}

Replacement::~Replacement() {
  file_.Close();
  if (!committed_ && !names_->temp.empty()) {
    QuietErrors quiet;
    DeleteFileW(names_->temp.c_str());
  }
}

bool Replacement::Commit(File& held_target) {
  bool ok = file_.Flush();
  ok = file_.Close() && ok;
  // The move must delete the old target, which our own no-sharing handle would forbid.
  held_target.Close();
  if (!ok) return false;
  QuietErrors quiet;
  committed_ = MoveFileExW(names_->temp.c_str(), names_->target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  return committed_;
}

}  // namespace report::platform
