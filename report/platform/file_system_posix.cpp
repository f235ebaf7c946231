// POSIX: the file system through open/flock/rename; names are used as the bytes given.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "report/platform/file_system.h"

namespace report::platform {
namespace {

// A name with an embedded NUL would open a shorter name than the one given.
bool Usable(const std::string& name) { return !name.empty() && name.find('\0') == std::string::npos; }

int Descriptor(intptr_t handle) { return static_cast<int>(handle); }

// Opens and takes the exclusive lock that stands for "no other opener"; a file that
// another process holds so fails to open. O_NONBLOCK keeps a named pipe from hanging us.
int OpenLocked(const std::string& name, int flags, mode_t mode = 0) {
  const int fd = open(name.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
  if (fd < 0) return -1;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::string_view FolderSeparators() { return "/"; }

bool HasFileEntry(std::string_view name) {
  const std::string path(name);
  struct stat info;
  return Usable(path) && stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool IsFolder(std::string_view name) {
  const std::string path(name);
  struct stat info;
  return Usable(path) && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

File File::OpenExisting(std::string_view name) {
  const std::string path(name);
  if (!Usable(path)) return {};
  int fd = OpenLocked(path, O_RDWR);
  // A read-only file can still be read.
  if (fd < 0) fd = OpenLocked(path, O_RDONLY);
  if (fd < 0) return {};
  return File(fd);
}

File File::OpenExistingForWriting(std::string_view name) {
  const std::string path(name);
  if (!Usable(path)) return {};
  const int fd = OpenLocked(path, O_RDWR);
  if (fd < 0) return {};
  return File(fd);
}

bool File::Size(uint64_t& size) {
  struct stat info;
  if (fstat(Descriptor(handle_), &info) != 0) return false;
  size = S_ISREG(info.st_mode) && info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0;
  return true;
}

bool File::Read(char* buffer, size_t count, size_t& got) {
  got = 0;
  ssize_t n;
  do {
    n = read(Descriptor(handle_), buffer, count);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return false;
  got = static_cast<size_t>(n);
  return true;
}

bool File::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(Descriptor(handle_), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool File::Flush() { return fsync(Descriptor(handle_)) == 0; }

bool File::Close() {
  if (handle_ == kClosed) return true;
  const int fd = Descriptor(handle_);
  handle_ = kClosed;
  return close(fd) == 0;
}

struct Replacement::Names {
  std::string temp;
  std::string target;
};

Replacement::Replacement(std::string_view target) : names_(std::make_unique<Names>()) {
  names_->target = std::string(target);
  if (!Usable(names_->target)) return;
  const size_t cut = target.rfind('/');
  const std::string folder(cut == std::string_view::npos ? std::string_view() : target.substr(0, cut + 1));
  const std::string stem = folder + ".~vorrel" + std::to_string(getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = stem + std::to_string(attempt) + ".tmp";
    const int fd = OpenLocked(candidate, O_RDWR | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) {
      names_->temp = std::move(candidate);
      file_ = File(fd);
      return;
    }
    if (errno != EEXIST) return;
  }
}

Replacement::~Replacement() {
  file_.Close();
  if (!committed_ && !names_->temp.empty()) unlink(names_->temp.c_str());
}

bool Replacement::Commit(File& held_target) {
  bool ok = file_.Flush();
  ok = file_.Close() && ok;
  // The report keeps the old file's permissions. rename() looks at neither permissions
  // nor locks, so our lock on the old file stays until it has been replaced.
  struct stat info;
  if (ok && held_target.is_open() && stat(names_->target.c_str(), &info) == 0) {
    chmod(names_->temp.c_str(), info.st_mode & 07777);
  }
  committed_ = ok && std::rename(names_->temp.c_str(), names_->target.c_str()) == 0;
  held_target.Close();
  return committed_;
}

}  // namespace report::platform
