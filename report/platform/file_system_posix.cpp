// POSIX: the file system through open/flock/rename; names are used as the bytes given.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <vector>

#include "report/platform/fault_hooks.h"
#include "report/platform/file_system.h"
#include "report/platform/temporary_name.h"

namespace report::platform {
namespace {

// The kernel gives up on a path that goes through more links than this.
constexpr int kMostLinks = 40;
// A temporary unchanged for longer than this belongs to no run that is still writing.
constexpr time_t kStaleSeconds = 60;
// Temporaries begin with "." so that listings pass over them.
constexpr std::string_view kTemporaryPrefix = ".";
// A large file is written in pieces this big, each handed to the disk as soon as it is written.
constexpr size_t kWriteBackPiece = 8 << 20;

// A name with an embedded NUL would open a shorter name than the one given.
bool Usable(const std::string& name) { return !name.empty() && name.find('\0') == std::string::npos; }

int Descriptor(intptr_t handle) { return static_cast<int>(handle); }

// Every call that the fault tests count goes through one of these. O_NONBLOCK keeps a named
// pipe that slips in between a check and the open from hanging us.
int Open(const char* name, int flags, mode_t mode = 0) {
  if (const int error = InjectedFailure(FileCall::kOpen)) {
    errno = error;
    return -1;
  }
  return open(name, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
}

int Lock(int fd, int how) {
  if (const int error = InjectedFailure(FileCall::kLock)) {
    errno = error;
    return -1;
  }
  return flock(fd, how | LOCK_NB);
}

ssize_t ReadSome(int fd, char* buffer, size_t count) {
  if (const int error = InjectedFailure(FileCall::kRead)) {
    errno = error;
    return -1;
  }
  const size_t limit = InjectedReadLimit();
  return read(fd, buffer, limit != 0 && count > limit ? limit : count);
}

ssize_t WriteSome(int fd, const char* bytes, size_t count) {
  if (const int error = InjectedFailure(FileCall::kWrite)) {
    errno = error;
    return -1;
  }
  return write(fd, bytes, count);
}

int Sync(int fd) {
  if (const int error = InjectedFailure(FileCall::kFsync)) {
    errno = error;
    return -1;
  }
  return fsync(fd);
}

int CloseDescriptor(int fd) {
  if (const int error = InjectedFailure(FileCall::kClose)) {
    close(fd);  // the descriptor is gone whatever close says
    errno = error;
    return -1;
  }
  return close(fd);
}

int Rename(const char* from, const char* to) {
  if (const int error = InjectedFailure(FileCall::kRename)) {
    errno = error;
    return -1;
  }
  return rename(from, to);
}

int Unlink(const char* name) {
  if (const int error = InjectedFailure(FileCall::kUnlink)) {
    errno = error;
    return -1;
  }
  return unlink(name);
}

DIR* OpenFolder(const char* name) {
  if (const int error = InjectedFailure(FileCall::kOpen)) {
    errno = error;
    return nullptr;
  }
  return opendir(name);
}

// Closes a folder listing on every way out; what closedir says changes nothing.
struct CloseFolder {
  void operator()(DIR* folder) const { closedir(folder); }
};

enum class LockResult { kTaken, kUnsupported, kRefused };

// A file system without locks (ENOLCK, EOPNOTSUPP) is used without them.
LockResult TakeLock(int fd, int how) {
  if (Lock(fd, how) == 0) return LockResult::kTaken;
  return errno == ENOLCK || errno == EOPNOTSUPP ? LockResult::kUnsupported : LockResult::kRefused;
}

bool IsRegular(const std::string& name) {
  struct stat info;
  return stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The folder part of a name up to and including its last "/"; empty for the current folder.
std::string FolderOf(const std::string& name) {
  const size_t cut = name.rfind('/');
  return cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
}

const char* FolderToOpen(const std::string& folder) { return folder.empty() ? "." : folder.c_str(); }

// The kernel's rule for links in a sticky world-writable folder such as /tmp: it follows one
// only for the link's owner or when the link belongs to the folder's owner.
bool MayFollow(const std::string& link, const struct stat& link_info) {
  struct stat folder;
  if (stat(FolderToOpen(FolderOf(link)), &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || link_info.st_uid == geteuid() || link_info.st_uid == folder.st_uid;
}

// The file that writing name reaches, its links followed one by one. False for a dangling
// link, a loop and a link that MayFollow refuses; a name that does not exist is itself.
bool FollowLinks(std::string name, std::string& target) {
  for (int hop = 0; hop <= kMostLinks; ++hop) {
    struct stat info;
    if (lstat(name.c_str(), &info) != 0) {
      if (errno != ENOENT || hop > 0) return false;
      target = std::move(name);
      return true;
    }
    if (!S_ISLNK(info.st_mode)) {
      target = std::move(name);
      return true;
    }
    if (!MayFollow(name, info)) return false;
    char link[PATH_MAX];
    const ssize_t length = readlink(name.c_str(), link, sizeof link);
    if (length <= 0 || static_cast<size_t>(length) == sizeof link) return false;
    const std::string_view to(link, static_cast<size_t>(length));
    name = to.front() == '/' ? std::string(to) : FolderOf(name) + std::string(to);
  }
  return false;
}

// The mode a plain create gives a new file: 0666 less the umask, which can only be read by
// setting it (vorrel runs on one thread).
mode_t PlainCreateMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Removes a temporary that no live run holds (its lock can be taken) and that has not changed
// for a minute. Where locks are unsupported nothing tells a live run's file from a dead one's.
void RemoveIfStale(const std::string& name) {
  struct stat info;
  if (lstat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || time(nullptr) - info.st_mtime <= kStaleSeconds) {
    return;
  }
  const int fd = Open(name.c_str(), O_RDONLY | O_NOFOLLOW);
  if (fd < 0) return;
  struct stat held;
  // The name must still be the file looked at, and no run may hold it.
  if (fstat(fd, &held) == 0 && held.st_dev == info.st_dev && held.st_ino == info.st_ino &&
      TakeLock(fd, LOCK_EX) == LockResult::kTaken) {
    Unlink(name.c_str());
  }
  CloseDescriptor(fd);
}

void RemoveStaleTemporaries(const std::string& folder) {
  std::vector<std::string> stale;
  {
    const std::unique_ptr<DIR, CloseFolder> listing(OpenFolder(FolderToOpen(folder)));
    if (!listing) return;
    // Collected first: the listing is not changed while it is read.
    while (const dirent* entry = readdir(listing.get())) {
      if (IsTemporaryName(kTemporaryPrefix, entry->d_name)) stale.push_back(folder + entry->d_name);
    }
  }
  for (const std::string& name : stale) RemoveIfStale(name);
}

// The temporary that a signal ending the run removes; set only while it exists. One at a time:
// vorrel replaces one file at a time on one thread.
const char* volatile pending_temporary = nullptr;
constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction saved_actions[std::size(kEndingSignals)];

void RemoveAndEnd(int signal) {
  if (const char* name = pending_temporary) unlink(name);
  struct sigaction plain = {};
  plain.sa_handler = SIG_DFL;
  sigaction(signal, &plain, nullptr);
  // Delivered once the handler returns, with the default action: the run ends as it would have.
  raise(signal);
}

void RemoveOnSignals(const char* temporary) {
  pending_temporary = temporary;
  struct sigaction remove = {};
  remove.sa_handler = RemoveAndEnd;
  sigemptyset(&remove.sa_mask);
  for (const int signal : kEndingSignals) sigaddset(&remove.sa_mask, signal);
  for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
    sigaction(kEndingSignals[i], nullptr, &saved_actions[i]);
    // A signal that the caller has us ignore (nohup) does not end the run, so it stays ignored.
    if (saved_actions[i].sa_handler != SIG_IGN) sigaction(kEndingSignals[i], &remove, nullptr);
  }
}

void KeepOnSignals() {
  for (size_t i = 0; i < std::size(kEndingSignals); ++i) sigaction(kEndingSignals[i], &saved_actions[i], nullptr);
  pending_temporary = nullptr;
}

}  // namespace

std::string_view FolderSeparators() { return "/"; }

size_t NameLength(std::string_view name) { return name.size(); }

std::string NameFromText(std::string_view text) { return std::string(text); }

std::string TextFromName(std::string_view name) { return std::string(name); }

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

bool SameFile(std::string_view one, std::string_view other) {
  const std::string first(one), second(other);
  struct stat a, b;
  return Usable(first) && Usable(second) && stat(first.c_str(), &a) == 0 && stat(second.c_str(), &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

File File::OpenForReading(std::string_view name) {
  const std::string path(name);
  // Looked at before it is opened: opening a device can set it going.
  if (!Usable(path) || !IsRegular(path)) return {};
  const int fd = Open(path.c_str(), O_RDONLY);
  if (fd < 0) return {};
  File file(fd);
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || TakeLock(fd, LOCK_SH) == LockResult::kRefused) return {};
  return file;
}

bool File::Size(uint64_t& size) {
  struct stat info;
  if (fstat(Descriptor(handle_), &info) != 0 || info.st_size < 0) return false;
  size = static_cast<uint64_t>(info.st_size);
  return true;
}

bool File::Read(char* buffer, size_t count) {
  // One read brings at most about 2 GiB on Linux, and any read may bring less than asked.
  while (count > 0) {
    const ssize_t n = ReadSome(Descriptor(handle_), buffer, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    buffer += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

bool File::Write(std::string_view bytes) {
  const int fd = Descriptor(handle_);
  while (!bytes.empty()) {
    const ssize_t n = WriteSome(fd, bytes.data(), std::min(bytes.size(), kWriteBackPiece));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
#if defined(__linux__)
    // The disk starts on what is written while the rest is still being written, so that the
    // Flush at the end waits for the last pieces only. A hint: Flush reports any failure.
    if (static_cast<size_t>(n) == kWriteBackPiece) sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
  }
  return true;
}

bool File::Flush() { return Sync(Descriptor(handle_)) == 0; }

bool File::Close() {
  if (handle_ == kClosed) return true;
  const int fd = Descriptor(handle_);
  handle_ = kClosed;
  return CloseDescriptor(fd) == 0;
}

struct Replacement::State {
  std::string target;  // links followed
  std::string folder;  // the target's, "" for the current one
  std::string temp;
  bool replaces = false;  // an old file is held
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
};

Replacement::Replacement(std::string_view target) : state_(std::make_unique<State>()) {
  State& state = *state_;
  const std::string name(target);
  if (!Usable(name) || !FollowLinks(name, state.target)) return;
  state.folder = FolderOf(state.target);

  struct stat old;
  if (lstat(state.target.c_str(), &old) == 0) {
    if (!S_ISREG(old.st_mode) || (old.st_mode & 0222) == 0) return;
    const int fd = Open(state.target.c_str(), O_RDWR | O_NOFOLLOW);
    if (fd < 0) return;
    held_ = File(fd);
    struct stat held;
    if (fstat(fd, &held) != 0 || held.st_dev != old.st_dev || held.st_ino != old.st_ino) return;
    if (TakeLock(fd, LOCK_EX) == LockResult::kRefused) return;
    state.replaces = true;
    state.mode = old.st_mode & 0777;
    state.owner = old.st_uid;
    state.group = old.st_gid;
  } else if (errno == ENOENT) {
    state.mode = PlainCreateMode();
  } else {
    return;
  }

  RemoveStaleTemporaries(state.folder);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = state.folder + TemporaryName(kTemporaryPrefix, static_cast<uint64_t>(getpid()), attempt);
    const int fd = Open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return;
    }
    // From here on nothing allocates.
    state.temp = std::move(candidate);
    file_ = File(fd);
    if (TakeLock(fd, LOCK_EX) == LockResult::kRefused) {
      file_.Close();
      Unlink(state.temp.c_str());
      state.temp.clear();
      return;
    }
    RemoveOnSignals(state.temp.c_str());
    return;
  }
}

Replacement::~Replacement() {
  file_.Close();
  if (!committed_ && !state_->temp.empty()) Unlink(state_->temp.c_str());
  if (!state_->temp.empty()) KeepOnSignals();
}

bool Replacement::Commit() {
  if (!file_.is_open()) return false;
  State& state = *state_;
  const int fd = Descriptor(file_.handle_);
  if (state.replaces) {
    // Only root may give a file away; anyone may keep a group they belong to. Where the system
    // refuses, the file keeps our own.
    const bool root = geteuid() == 0;
    (void)!fchown(fd, root ? state.owner : static_cast<uid_t>(-1), state.group);
  }
  // After the owner: a change of owner clears set-id bits, and none are given here anyway.
  if (fchmod(fd, state.mode) != 0 || !file_.Flush()) return false;
  // rename() looks at neither locks nor open files: both files stay held until the new one
  // has taken the old one's place.
  committed_ = Rename(state.temp.c_str(), state.target.c_str()) == 0;
  if (committed_) {
    KeepOnSignals();
    state.temp.clear();
    // The new entry on the disk too. A folder that cannot be synced is no reason to call the
    // replacement failed: the new bytes are in place.
    const int folder = Open(FolderToOpen(state.folder), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
      Sync(folder);
      CloseDescriptor(folder);
    }
  }
  file_.Close();
  held_.Close();
  return committed_;
}

}  // namespace report::platform
