// POSIX: the file system through openat/flock/renameat2, from folders opened part by part; names are the bytes given.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <compare>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "report/platform/ending_signals_posix.h"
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
// A large file is written a piece of this size at a time: with pieces of 8 MiB, the system
// found the memory for the file in large blocks, which after a pause took it up to ten times as
// long as with pieces of 1 MiB.
constexpr size_t kWritePiece = 1 << 20;
// The disk is started on each stretch this long as soon as it is written.
constexpr size_t kWriteBackPiece = 8 << 20;
// File systems that keep no owners or modes: chmod answers EPERM there, as it would for a file
// of someone else's.
constexpr unsigned long kMsdosMagic = 0x4d44;      // FAT, as the kernel's vfat mounts it
constexpr unsigned long kExfatMagic = 0x2011BAB0;  // exFAT
#if defined(O_PATH)
// Walking through a folder needs only its search permission, not the right to list it.
constexpr int kWalkFlags = O_PATH;
#else
constexpr int kWalkFlags = O_RDONLY;
#endif

// A name with an embedded NUL would open a shorter name than the one given.
bool Usable(const std::string& name) { return !name.empty() && name.find('\0') == std::string::npos; }

int Descriptor(intptr_t handle) { return static_cast<int>(handle); }

bool Refuse(Refusal refusal) {
  NoteFailure(refusal);
  return false;
}

// Notes errno as the reason.
bool SystemFailed() {
  NoteFailure(Refusal::kSystem, errno);
  return false;
}

// Every call that the fault tests count goes through one of these. O_NONBLOCK keeps a named
// pipe that slips in between a check and the open from hanging us.
int Open(int folder, const char* name, int flags, mode_t mode = 0) {
  if (const int error = InjectedFailure(FileCall::kOpen)) {
    errno = error;
    return -1;
  }
  return openat(folder, name, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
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

// Within one folder; with RENAME_NOREPLACE in flags it never takes the place of a file.
int Rename(int folder, const char* from, const char* to, unsigned flags) {
  if (const int error = InjectedFailure(FileCall::kRename)) {
    errno = error;
    return -1;
  }
  return renameat2(folder, from, folder, to, flags);
}

int Unlink(int folder, const char* name) {
  if (const int error = InjectedFailure(FileCall::kUnlink)) {
    errno = error;
    return -1;
  }
  return unlinkat(folder, name, 0);
}

// A descriptor closed when dropped; what close says changes nothing where this is used.
class Owned {
 public:
  explicit Owned(int fd = -1) : fd_(fd) {}
  Owned(Owned&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Owned& operator=(Owned&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() {
    if (fd_ >= 0) CloseDescriptor(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Closes a folder listing on every way out; what closedir says changes nothing.
struct CloseFolder {
  void operator()(DIR* folder) const { closedir(folder); }
};

enum class LockResult { kTaken, kUnsupported, kRefused };

// A file system without locks (ENOLCK, EOPNOTSUPP, ENOSYS) is used without them.
LockResult TakeLock(int fd, int how) {
  if (Lock(fd, how) == 0) return LockResult::kTaken;
  return errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS ? LockResult::kUnsupported : LockResult::kRefused;
}

// Notes why a lock was refused: another holder, or the system's own error.
bool LockRefused() {
  if (errno == EWOULDBLOCK) return Refuse(Refusal::kHeld);
  return SystemFailed();
}

// True for a regular file; otherwise notes what it is.
bool IsRegular(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return true;
  return Refuse(S_ISDIR(info.st_mode) ? Refusal::kFolder : Refusal::kNotRegular);
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// What the run holds as its inputs: a file read by this run is never removed as a leftover,
// whatever its name. The change time tells a file from a later one that got the same inode
// number after the first was deleted.
struct Identity {
  dev_t device;
  ino_t inode;
  time_t changed;
  long changed_ns;
  auto operator<=>(const Identity&) const = default;
};
// A set: a file read again and again (one picture on many lines) is kept once.
std::set<Identity> inputs;

Identity IdentityOf(const struct stat& info) {
  return {info.st_dev, info.st_ino, info.st_ctim.tv_sec, info.st_ctim.tv_nsec};
}

bool IsInput(const struct stat& info) { return inputs.contains(IdentityOf(info)); }

// The kernel's rule for links in a sticky world-writable folder such as /tmp: it follows one
// only for the link's owner or when the link belongs to the folder's owner.
bool MayFollow(int folder, const struct stat& link_info) {
  struct stat info;
  if (fstat(folder, &info) != 0) return false;
  const bool shared = (info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0;
  return !shared || link_info.st_uid == geteuid() || link_info.st_uid == info.st_uid;
}

// The parts of a name between its "/"s, pushed last part first, so that the next is at the back.
void PushParts(std::string_view name, std::vector<std::string>& parts) {
  std::vector<std::string> forward;
  for (size_t begin = 0;;) {
    const size_t cut = name.find('/', begin);
    forward.emplace_back(name.substr(begin, cut == std::string_view::npos ? std::string_view::npos : cut - begin));
    if (cut == std::string_view::npos) break;
    begin = cut + 1;
  }
  parts.insert(parts.end(), forward.rbegin(), forward.rend());
}

// The folder that holds the file a name reaches for writing, opened, and that file's name in
// it. Every folder part is walked with O_NOFOLLOW: a link, in a folder part or the last part,
// is followed only where the rule for sticky folders allows (MayFollow), and ".." after it
// leads from where the link led, as the kernel resolves it. False, with the reason noted, for
// a dangling link as the last part, a loop, a link the rule refuses and a name that ends in a
// folder; a last part that does not exist is the file to make.
bool FindPlace(const std::string& name, Owned& folder, std::string& leaf) {
  std::vector<std::string> parts;
  PushParts(name, parts);
  Owned at(Open(AT_FDCWD, name.front() == '/' ? "/" : ".", kWalkFlags | O_DIRECTORY));
  if (at.get() < 0) return SystemFailed();
  bool through_last_link = false;  // the last part was a link: it must lead to a file
  for (int links = 0; !parts.empty();) {
    const std::string part = std::move(parts.back());
    parts.pop_back();
    const bool last = parts.empty();
    if (part.empty() || part == "." || part == "..") {
      if (last) return Refuse(Refusal::kFolder);
      if (part != "..") continue;
    }
    struct stat info;
    if (fstatat(at.get(), part.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (!last || errno != ENOENT) return SystemFailed();
      if (through_last_link) return Refuse(Refusal::kDanglingLink);
      leaf = part;
      folder = std::move(at);
      return true;
    }
    if (S_ISLNK(info.st_mode)) {
      if (++links > kMostLinks) {
        errno = ELOOP;
        return SystemFailed();
      }
      if (!MayFollow(at.get(), info)) return Refuse(Refusal::kForeignLink);
      char to[PATH_MAX];
      const ssize_t length = readlinkat(at.get(), part.c_str(), to, sizeof to);
      if (length < 0) return SystemFailed();
      if (length == 0 || static_cast<size_t>(length) == sizeof to) return Refuse(Refusal::kDanglingLink);
      if (last) through_last_link = true;
      PushParts(std::string_view(to, static_cast<size_t>(length)), parts);
      if (to[0] == '/') {
        at = Owned(Open(AT_FDCWD, "/", kWalkFlags | O_DIRECTORY));
        if (at.get() < 0) return SystemFailed();
      }
      continue;
    }
    if (last) {
      leaf = part;
      folder = std::move(at);
      return true;
    }
    Owned next(Open(at.get(), part.c_str(), kWalkFlags | O_DIRECTORY | O_NOFOLLOW));
    if (next.get() < 0) return SystemFailed();
    at = std::move(next);
  }
  return Refuse(Refusal::kFolder);
}

// The mode a plain create gives a new file: 0666 less the umask, which can only be read by
// setting it (vorrel runs on one thread).
mode_t PlainCreateMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Whether a refused chmod only says that the file system keeps no modes (a FAT through FUSE
// answers ENOSYS; the kernel's vfat answers EPERM, which elsewhere means a file of someone
// else's and so is still a refusal there).
bool KeepsNoModes(int fd, int error) {
  if (error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP) return true;
  struct statfs system;
  if (error != EPERM || fstatfs(fd, &system) != 0) return false;
  const auto type = static_cast<unsigned long>(system.f_type);
  return type == kMsdosMagic || type == kExfatMagic;
}

// Removes a temporary in the folder that no live run holds (its lock can be taken), that this
// run does not hold as an input and that has not changed for a minute. Where locks are
// unsupported nothing tells a live run's file from a dead one's.
void RemoveIfStale(int folder, const char* name) {
  struct stat info;
  if (fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
      time(nullptr) - info.st_mtime <= kStaleSeconds || IsInput(info)) {
    return;
  }
  const Owned fd(Open(folder, name, O_RDONLY | O_NOFOLLOW));
  if (fd.get() < 0) return;
  struct stat held;
  // The name must still be the file looked at, and no run may hold it.
  if (fstat(fd.get(), &held) == 0 && SameFile(held, info) && TakeLock(fd.get(), LOCK_EX) == LockResult::kTaken) {
    Unlink(folder, name);
  }
}

void RemoveStaleTemporaries(int folder) {
  std::vector<std::string> stale;
  {
    const int listed = Open(folder, ".", O_RDONLY | O_DIRECTORY);
    if (listed < 0) return;
    const std::unique_ptr<DIR, CloseFolder> listing(fdopendir(listed));
    if (!listing) {
      CloseDescriptor(listed);
      return;
    }
    // Collected first: the listing is not changed while it is read.
    while (const dirent* entry = readdir(listing.get())) {
      if (IsTemporaryName(kTemporaryPrefix, entry->d_name)) stale.emplace_back(entry->d_name);
    }
  }
  for (const std::string& name : stale) RemoveIfStale(folder, name.c_str());
}

// The temporary that a signal ending the run removes, by its name in its folder; set only
// while it exists. One at a time: vorrel replaces one file at a time on one thread.
volatile int pending_folder = -1;
const char* volatile pending_temporary = nullptr;
EndingActions saved_actions;
struct sigaction saved_file_size_action;

void RemoveAndEnd(int signal) {
  // One unlink and nothing else: at the hard CPU limit a SIGKILL follows soon.
  if (const char* name = pending_temporary) unlinkat(pending_folder, name, 0);
  EndAsSignalled(signal);
}

// Holds the ending signals back from just before the temporary is made until the handler that
// removes it is in place (or the temporary is gone again): one arriving in between would end the
// run with the temporary left. They are delivered when this ends, to whichever action is then set.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : kEndingSignals) sigaddset(&held, signal);
    pthread_sigmask(SIG_BLOCK, &held, &saved_);
  }
  ~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

void RemoveOnSignals(int folder, const char* temporary) {
  pending_folder = folder;
  pending_temporary = temporary;
  CatchEndingSignals(RemoveAndEnd, saved_actions);
  // Past the file size limit (ulimit -f) a write then fails as on a full disk, and the run
  // removes its temporary on its normal path instead of dying with it in place.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &saved_file_size_action);
}

void KeepOnSignals() {
  RestoreEndingSignals(saved_actions);
  sigaction(SIGXFSZ, &saved_file_size_action, nullptr);
  pending_temporary = nullptr;
  pending_folder = -1;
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

std::string SystemMessage(int error) { return std::strerror(error); }

bool SameFile(std::string_view one, std::string_view other) {
  const std::string first(one), second(other);
  struct stat a, b;
  return Usable(first) && Usable(second) && stat(first.c_str(), &a) == 0 && stat(second.c_str(), &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

File File::OpenForReading(std::string_view name) {
  NoteFailure(Refusal::kNone);
  const std::string path(name);
  if (!Usable(path)) {
    Refuse(Refusal::kName);
    return {};
  }
  // Looked at before it is opened: opening a device can set it going.
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    SystemFailed();
    return {};
  }
  if (!IsRegular(info)) return {};
  const int fd = Open(AT_FDCWD, path.c_str(), O_RDONLY);
  if (fd < 0) {
    SystemFailed();
    return {};
  }
  File file(fd);
  if (fstat(fd, &info) != 0 || !IsRegular(info)) return {};
  if (TakeLock(fd, LOCK_SH) == LockResult::kRefused) {
    LockRefused();
    return {};
  }
  inputs.insert(IdentityOf(info));
  return file;
}

bool File::Size(uint64_t& size) {
  struct stat info;
  if (fstat(Descriptor(handle_), &info) != 0 || info.st_size < 0) return SystemFailed();
  size = static_cast<uint64_t>(info.st_size);
  return true;
}

bool File::Read(char* buffer, size_t count) {
  // One read brings at most about 2 GiB on Linux, and any read may bring less than asked.
  while (count > 0) {
    const ssize_t n = ReadSome(Descriptor(handle_), buffer, count);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return SystemFailed();
    if (n == 0) return Refuse(Refusal::kChanged);
    buffer += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

bool File::Write(std::string_view bytes) {
  const int fd = Descriptor(handle_);
  [[maybe_unused]] size_t not_started = 0;  // the bytes written since the disk was last started
  while (!bytes.empty()) {
    const ssize_t n = WriteSome(fd, bytes.data(), std::min(bytes.size(), kWritePiece));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return SystemFailed();
    if (n == 0) {
      errno = ENOSPC;
      return SystemFailed();
    }
    bytes.remove_prefix(static_cast<size_t>(n));
#if defined(__linux__)
    // The disk starts on what is written while the rest is still being written, so that the
    // Flush at the end waits for the last pieces only. A hint: Flush reports any failure.
    not_started += static_cast<size_t>(n);
    if (not_started >= kWriteBackPiece) {
      sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
      not_started = 0;
    }
#endif
  }
  return true;
}

bool File::Flush() { return Sync(Descriptor(handle_)) == 0 || SystemFailed(); }

bool File::Close() {
  if (handle_ == kClosed) return true;
  const int fd = Descriptor(handle_);
  handle_ = kClosed;
  return CloseDescriptor(fd) == 0 || SystemFailed();
}

struct Replacement::State {
  // The folder as it was when the run began: whatever happens to its name meanwhile, the
  // temporary is made, renamed, removed and synced there.
  Owned folder;
  std::string leaf;       // the target's name in it, links followed
  std::string temp;       // the temporary's name in it
  bool replaces = false;  // an old file is held
  struct stat old = {};   // the old file as it was held
  mode_t mode = 0;
};

Replacement::Replacement(std::string_view target) : state_(std::make_unique<State>()) {
  NoteFailure(Refusal::kNone);
  State& state = *state_;
  const std::string name(target);
  if (!Usable(name)) {
    Refuse(Refusal::kName);
    return;
  }
  if (!FindPlace(name, state.folder, state.leaf)) return;
  const int folder = state.folder.get();

  struct stat old;
  if (fstatat(folder, state.leaf.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!IsRegular(old)) return;
    if ((old.st_mode & 0222) == 0) {
      Refuse(Refusal::kReadOnly);
      return;
    }
    const int fd = Open(folder, state.leaf.c_str(), O_RDWR | O_NOFOLLOW);
    if (fd < 0) {
      SystemFailed();
      return;
    }
    held_ = File(fd);
    struct stat held;
    if (fstat(fd, &held) != 0 || !SameFile(held, old)) {
      Refuse(Refusal::kTaken);
      return;
    }
    if (TakeLock(fd, LOCK_EX) == LockResult::kRefused) {
      LockRefused();
      return;
    }
    state.replaces = true;
    state.old = held;
    state.mode = old.st_mode & 0777;
  } else if (errno == ENOENT) {
    state.mode = PlainCreateMode();
  } else {
    SystemFailed();
    return;
  }

  RemoveStaleTemporaries(folder);
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    std::string candidate = TemporaryName(kTemporaryPrefix, static_cast<uint64_t>(getpid()), attempt);
    const EndingSignalsHeld held;
    const int fd = Open(folder, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      SystemFailed();
      return;
    }
    // From here on nothing allocates.
    state.temp = std::move(candidate);
    file_ = File(fd);
    if (TakeLock(fd, LOCK_EX) == LockResult::kRefused) {
      LockRefused();
      file_.Close();
      Unlink(folder, state.temp.c_str());
      state.temp.clear();
      return;
    }
    RemoveOnSignals(folder, state.temp.c_str());
    return;
  }
  errno = EEXIST;
  SystemFailed();
}

Replacement::~Replacement() {
  file_.Close();
  if (!committed_ && !state_->temp.empty()) Unlink(state_->folder.get(), state_->temp.c_str());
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
    (void)!fchown(fd, root ? state.old.st_uid : static_cast<uid_t>(-1), state.old.st_gid);
  }
  // After the owner: a change of owner clears set-id bits, and none are given here anyway.
  if (fchmod(fd, state.mode) != 0) {
    const int error = errno;
    if (!KeepsNoModes(fd, error)) {
      NoteFailure(Refusal::kSystem, error);
      return false;
    }
  }
  if (!file_.Flush()) return false;
  // rename() looks at neither locks nor open files: both files stay held until the new one has
  // taken the old one's place. The name must still hold what it held at the start. For an old
  // file no call compares and renames in one step, so this check leaves an instant in which
  // another file put in its place is replaced. For a new one RENAME_NOREPLACE refuses any file
  // that appeared meanwhile; where the file system does not take that flag (FUSE answers
  // EINVAL), the same check stands in, with the same instant.
  const int folder = state.folder.get();
  const char* temp = state.temp.c_str();
  const char* leaf = state.leaf.c_str();
  struct stat now;
  const bool present = fstatat(folder, leaf, &now, AT_SYMLINK_NOFOLLOW) == 0;
  if (state.replaces) {
    if (!present || !SameFile(now, state.old)) return Refuse(Refusal::kTaken);
    committed_ = Rename(folder, temp, leaf, 0) == 0;
  } else {
    if (present) return Refuse(Refusal::kTaken);
    committed_ = Rename(folder, temp, leaf, RENAME_NOREPLACE) == 0;
    if (!committed_ && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
      if (fstatat(folder, leaf, &now, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) return Refuse(Refusal::kTaken);
      committed_ = Rename(folder, temp, leaf, 0) == 0;
    }
  }
  if (!committed_) {
    if (errno == EEXIST) return Refuse(Refusal::kTaken);
    return SystemFailed();
  }
  KeepOnSignals();
  state.temp.clear();
  // The new entry on the disk too. A folder that cannot be synced is no reason to call the
  // replacement failed: the new bytes are in place.
  const Owned synced(Open(folder, ".", O_RDONLY | O_DIRECTORY));
  if (synced.get() >= 0) Sync(synced.get());
  file_.Close();
  held_.Close();
  return committed_;
}

}  // namespace report::platform
