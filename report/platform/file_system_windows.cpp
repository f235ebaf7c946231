// Windows: the file system through CreateFileW and friends, with error boxes kept away.
#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <compare>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "report/platform/fault_hooks.h"
#include "report/platform/file_system.h"
#include "report/platform/temporary_name.h"
#include "report/platform/text_windows.h"

namespace report::platform {
namespace {

// Windows has no hidden-name prefix; the name alone tells a temporary.
constexpr std::string_view kTemporaryPrefix = "";
// A temporary unchanged for longer than this (in 100 ns units) belongs to no run still writing.
constexpr uint64_t kStaleTime = 60ULL * 10'000'000ULL;
// The attributes a replaced file keeps; read-only files are never replaced, and the system
// sets the others (compressed, encrypted, sparse) itself.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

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
  return WideFromUtf8(name);
}

HANDLE Handle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
intptr_t Held(HANDLE handle) { return reinterpret_cast<intptr_t>(handle); }

bool Refuse(Refusal refusal) {
  NoteFailure(refusal);
  return false;
}

// Notes GetLastError() as the reason; a file that another opener's share mode keeps from us is
// held, as a lock holds it natively.
bool SystemFailed() {
  const DWORD error = GetLastError();
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return Refuse(Refusal::kHeld);
  NoteFailure(Refusal::kSystem, static_cast<int>(error));
  return false;
}

// Every call that the fault tests count goes through one of these.
bool Injected(FileCall call) {
  if (const int error = InjectedFailure(call)) {
    SetLastError(static_cast<DWORD>(error));
    return true;
  }
  return false;
}

// An existing file's hold on other openers comes with its open: the lock hook stands for it.
HANDLE Open(const std::wstring& name, DWORD access, DWORD share, DWORD creation, DWORD flags,
            SECURITY_ATTRIBUTES* security = nullptr) {
  if (Injected(FileCall::kOpen)) return INVALID_HANDLE_VALUE;
  const HANDLE handle = CreateFileW(name.c_str(), access, share, security, creation, flags, nullptr);
  if (handle != INVALID_HANDLE_VALUE && creation == OPEN_EXISTING && share != kShareAll) {
    if (InjectedFailure(FileCall::kLock) != 0) {
      CloseHandle(handle);
      SetLastError(ERROR_SHARING_VIOLATION);
      return INVALID_HANDLE_VALUE;
    }
  }
  return handle;
}

bool ReadSome(HANDLE file, char* buffer, DWORD count, DWORD& got) {
  if (Injected(FileCall::kRead)) return false;
  const size_t limit = InjectedReadLimit();
  if (limit != 0 && count > limit) count = static_cast<DWORD>(limit);
  return ReadFile(file, buffer, count, &got, nullptr) != 0;
}

bool WriteSome(HANDLE file, const char* bytes, DWORD count, DWORD& written) {
  if (Injected(FileCall::kWrite)) return false;
  return WriteFile(file, bytes, count, &written, nullptr) != 0;
}

bool Sync(HANDLE file) { return !Injected(FileCall::kFsync) && FlushFileBuffers(file) != 0; }

bool CloseFile(HANDLE file) {
  if (Injected(FileCall::kClose)) {
    CloseHandle(file);  // the handle is gone whatever CloseHandle says
    return false;
  }
  return CloseHandle(file) != 0;
}

// Without replace, the move never takes the place of a file.
bool Move(const std::wstring& from, const std::wstring& to, bool replace) {
  if (Injected(FileCall::kRename)) return false;
  return MoveFileExW(from.c_str(), to.c_str(), (replace ? MOVEFILE_REPLACE_EXISTING : 0) | MOVEFILE_WRITE_THROUGH) != 0;
}

bool Delete(const std::wstring& name) { return !Injected(FileCall::kUnlink) && DeleteFileW(name.c_str()) != 0; }

// Marks an open file (opened with DELETE access) to go when it is closed.
bool DeleteOnClose(HANDLE file) {
  if (Injected(FileCall::kUnlink)) return false;
  FILE_DISPOSITION_INFO disposition = {TRUE};
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

HANDLE FindFirst(const std::wstring& pattern, WIN32_FIND_DATAW& found) {
  if (Injected(FileCall::kOpen)) return INVALID_HANDLE_VALUE;
  return FindFirstFileW(pattern.c_str(), &found);
}

// The folder part of a name up to and including its last separator; the system takes "/" as
// one too. Empty for the current folder.
std::wstring FolderOf(const std::wstring& name) {
  const size_t cut = name.find_last_of(L"\\/:");
  return cut == std::wstring::npos ? std::wstring() : name.substr(0, cut + 1);
}

// The name of the file an open handle reaches, links followed (with the "\\?\" prefix); empty
// when the system cannot tell.
std::wstring FinalName(HANDLE file) {
  std::wstring final(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
  if (length >= final.size()) {
    final.resize(length);
    length = GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
  }
  if (length == 0 || length >= final.size()) return {};
  final.resize(length);
  return final;
}

// What tells one file from another: its volume, its index there, and when it was made (an
// index can be given again once its file is gone).
struct Identity {
  DWORD volume = 0;
  DWORD index_high = 0;
  DWORD index_low = 0;
  uint64_t made = 0;
  auto operator<=>(const Identity&) const = default;
};

bool IdentityOf(HANDLE file, Identity& identity, DWORD* attributes = nullptr) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return false;
  identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow,
              uint64_t{info.ftCreationTime.dwHighDateTime} << 32 | info.ftCreationTime.dwLowDateTime};
  if (attributes != nullptr) *attributes = info.dwFileAttributes;
  return true;
}

// The files this run read as its inputs: none is ever removed as a leftover, whatever its name.
// A set: a file read again and again (one picture on many lines) is kept once.
std::set<Identity> inputs;

bool IsInput(const Identity& identity) { return inputs.contains(identity); }

// The identity of the file that a name holds now, without taking a hold on it.
bool IdentityOfName(const std::wstring& name, Identity& identity) {
  const HANDLE file = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool known = IdentityOf(file, identity);
  CloseHandle(file);
  return known;
}

// A security descriptor that the system allocated, freed with it.
struct LocalMemory {
  void operator()(void* memory) const { LocalFree(memory); }
};
using Descriptor = std::unique_ptr<void, LocalMemory>;

// The file's access rules (its DACL), or empty when they cannot be read.
Descriptor AccessRules(HANDLE file, PACL& rules) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  rules = nullptr;
  if (GetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &rules, nullptr,
                      &descriptor) != ERROR_SUCCESS) {
    return {};
  }
  return Descriptor(descriptor);
}

bool SameRules(const ACL* a, const ACL* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return a->AclSize == b->AclSize && std::memcmp(a, b, a->AclSize) == 0;
}

// Gives a new file the old one's access rules where the folder gave it others. Copied as they
// stand, the inherited entries keep their mark, so the folder's later changes still reach them.
bool KeepAccessRules(HANDLE new_file, const Descriptor& old_descriptor, const ACL* old_rules) {
  if (!old_descriptor) return true;
  PACL new_rules = nullptr;
  const Descriptor new_descriptor = AccessRules(new_file, new_rules);
  if (new_descriptor && SameRules(new_rules, old_rules)) return true;
  return SetKernelObjectSecurity(new_file, DACL_SECURITY_INFORMATION, old_descriptor.get()) != 0;
}

bool IsStale(const FILETIME& changed) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const auto ticks = [](const FILETIME& time) { return uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime; };
  return ticks(now) > ticks(changed) && ticks(now) - ticks(changed) > kStaleTime;
}

// Closes a folder search on every way out.
struct CloseSearch {
  void operator()(HANDLE search) const { FindClose(search); }
};

// The final name of a folder's entry, as FinalName gives it for the entry's own open handle;
// empty when the folder's final name is not known.
std::wstring FinalEntryName(const std::wstring& folder, const wchar_t* entry) {
  const HANDLE opened = CreateFileW(folder.empty() ? L"." : folder.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return {};
  std::wstring name = FinalName(opened);
  CloseHandle(opened);
  if (name.empty()) return {};
  if (name.back() != L'\\') name += L'\\';
  return name + entry;
}

// Removes temporaries of our naming pattern that no live run holds (an open with no sharing
// succeeds), that have not changed for a minute and that this run did not read. Only a regular
// file that the open reached under the very name it matched, in this folder, goes: a link
// named like a temporary is never followed to a file elsewhere, even where the system opens
// the link's target for a request not to follow it.
void RemoveStaleTemporaries(const std::wstring& folder) {
  std::vector<std::pair<std::wstring, std::wstring>> stale;  // the name to open, the final name it must reach
  {
    WIN32_FIND_DATAW found;
    const HANDLE first = FindFirst(folder + L"*", found);
    if (first == INVALID_HANDLE_VALUE) return;
    const std::unique_ptr<void, CloseSearch> search(first);
    do {
      if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
          IsStale(found.ftLastWriteTime) && IsTemporaryName(kTemporaryPrefix, Utf8FromWide(found.cFileName))) {
        std::wstring final = FinalEntryName(folder, found.cFileName);
        if (!final.empty()) stale.emplace_back(folder + found.cFileName, std::move(final));
      }
    } while (FindNextFileW(search.get(), &found));
  }
  for (const auto& [name, final] : stale) {
    const HANDLE file = Open(name, DELETE | FILE_READ_ATTRIBUTES, 0, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
    if (file == INVALID_HANDLE_VALUE) continue;
    Identity identity;
    DWORD attributes = 0;
    const std::wstring reached = FinalName(file);
    if (IdentityOf(file, identity, &attributes) && !IsInput(identity) &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 && !reached.empty() &&
        CompareStringOrdinal(reached.c_str(), -1, final.c_str(), -1, TRUE) == CSTR_EQUAL) {
      DeleteOnClose(file);
    }
    CloseFile(file);
  }
}

// The temporary that a console's Ctrl+C, Ctrl+Break or close removes: by its open handle while
// the run writes it, by its name between the close and the move. The handler runs on a thread
// of its own, so the two change only under the lock.
CRITICAL_SECTION pending_lock;
HANDLE pending_handle = INVALID_HANDLE_VALUE;
const wchar_t* pending_name = nullptr;
// What a console program stopped by Ctrl+C ends with (STATUS_CONTROL_C_EXIT).
constexpr UINT kStoppedExitCode = 0xC000013A;

BOOL WINAPI RemoveAndStop(DWORD) {
  EnterCriticalSection(&pending_lock);
  if (pending_handle != INVALID_HANDLE_VALUE) {
    FILE_DISPOSITION_INFO disposition = {TRUE};
    SetFileInformationByHandle(pending_handle, FileDispositionInfo, &disposition, sizeof disposition);
  } else if (pending_name != nullptr) {
    DeleteFileW(pending_name);
  }
  // Ends the run with the lock held, so that the main thread changes nothing meanwhile. Not
  // ExitProcess: that runs the exit handlers, which may wait for a lock the stopped main
  // thread holds (the heap's). The system closes the handles, and the marked file goes.
  TerminateProcess(GetCurrentProcess(), kStoppedExitCode);
  return TRUE;
}

void SetPending(HANDLE handle, const wchar_t* name) {
  static const bool ready = [] {
    InitializeCriticalSection(&pending_lock);
    return true;
  }();
  (void)ready;
  EnterCriticalSection(&pending_lock);
  pending_handle = handle;
  pending_name = name;
  LeaveCriticalSection(&pending_lock);
}

void RemoveOnStop(HANDLE handle, const wchar_t* name) {
  SetPending(handle, name);
  SetConsoleCtrlHandler(RemoveAndStop, TRUE);
}

void KeepOnStop() {
  SetConsoleCtrlHandler(RemoveAndStop, FALSE);
  SetPending(INVALID_HANDLE_VALUE, nullptr);
}

}  // namespace

std::string_view FolderSeparators() { return "\\:"; }

size_t NameLength(std::string_view name) {
  const std::wstring wide = WideFromUtf8(name);
  return wide.empty() ? name.size() : wide.size();
}

std::string NameFromText(std::string_view text) { return Utf8FromWide(WideFromCodePage(text)); }

std::string TextFromName(std::string_view name) {
  const std::wstring wide = WideFromUtf8(name);
  return wide.empty() ? std::string(name) : CodePageFromWide(wide);
}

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

std::string SystemMessage(int error) {
  wchar_t* text = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  const std::unique_ptr<void, LocalMemory> owned(text);
  std::wstring_view message(text != nullptr ? text : L"", length);
  // The system ends its words with a full stop and a line break; the message around them goes on.
  while (!message.empty() &&
         (message.back() == L'\r' || message.back() == L'\n' || message.back() == L'.' || message.back() == L' ')) {
    message.remove_suffix(1);
  }
  if (message.empty()) return "error " + std::to_string(static_cast<DWORD>(error));
  return CodePageFromWide(message);
}

bool SameFile(std::string_view one, std::string_view other) {
  const auto identity = [](std::string_view name, BY_HANDLE_FILE_INFORMATION& info) {
    const std::wstring wide = WideName(name);
    if (wide.empty()) return false;
    QuietErrors quiet;
    // No access asked for: the attributes are read even of a file that another program holds.
    const HANDLE file = CreateFileW(wide.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool read = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    return read;
  };
  BY_HANDLE_FILE_INFORMATION a, b;
  return identity(one, a) && identity(other, b) && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
         a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

File File::OpenForReading(std::string_view name) {
  NoteFailure(Refusal::kNone);
  const std::wstring wide = WideName(name);
  if (wide.empty()) {
    Refuse(Refusal::kName);
    return {};
  }
  QuietErrors quiet;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    Refuse(Refusal::kFolder);
    return {};
  }
  // A device or a pipe opens and is let go at once.
  const HANDLE handle = Open(wide, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (handle == INVALID_HANDLE_VALUE) {
    SystemFailed();
    return {};
  }
  File file(Held(handle));
  Identity identity;
  if (GetFileType(handle) != FILE_TYPE_DISK || !IdentityOf(handle, identity)) {
    Refuse(Refusal::kNotRegular);
    return {};
  }
  inputs.insert(identity);
  return file;
}

bool File::Size(uint64_t& size) {
  QuietErrors quiet;
  LARGE_INTEGER length;
  if (!GetFileSizeEx(Handle(handle_), &length) || length.QuadPart < 0) return SystemFailed();
  size = static_cast<uint64_t>(length.QuadPart);
  return true;
}

bool File::Read(char* buffer, size_t count) {
  QuietErrors quiet;
  while (count > 0) {
    const DWORD chunk = count > MAXDWORD ? MAXDWORD : static_cast<DWORD>(count);
    DWORD got = 0;
    if (!ReadSome(Handle(handle_), buffer, chunk, got)) return SystemFailed();
    if (got == 0) return Refuse(Refusal::kChanged);
    buffer += got;
    count -= got;
  }
  return true;
}

bool File::Write(std::string_view bytes) {
  QuietErrors quiet;
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > MAXDWORD ? MAXDWORD : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteSome(Handle(handle_), bytes.data(), chunk, written)) return SystemFailed();
    if (written == 0) {
      SetLastError(ERROR_DISK_FULL);
      return SystemFailed();
    }
    bytes.remove_prefix(written);
  }
  return true;
}

bool File::Flush() {
  QuietErrors quiet;
  return Sync(Handle(handle_)) || SystemFailed();
}

bool File::Close() {
  if (handle_ == kClosed) return true;
  const HANDLE handle = Handle(handle_);
  handle_ = kClosed;
  QuietErrors quiet;
  return CloseFile(handle) || SystemFailed();
}

struct Replacement::State {
  std::wstring target;  // links followed
  std::wstring temp;
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  Descriptor security;   // the old file's, when there is one
  PACL rules = nullptr;  // inside security
  bool replaces = false;
  Identity old;  // the old file, when there is one
};

Replacement::Replacement(std::string_view target) : state_(std::make_unique<State>()) {
  NoteFailure(Refusal::kNone);
  State& state = *state_;
  const std::wstring wide = WideName(target);
  if (wide.empty()) {
    Refuse(Refusal::kName);
    return;
  }
  QuietErrors quiet;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (GetLastError() != ERROR_FILE_NOT_FOUND) {
      SystemFailed();
      return;
    }
    state.target = wide;
  } else {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      Refuse(Refusal::kFolder);
      return;
    }
    // A link (or another reparse point) is not written through: Windows shows a dangling one as
    // a file of its own, and replacing that would put a file where the link was.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      Refuse(Refusal::kReparsePoint);
      return;
    }
    // Windows refuses to write a read-only file, but not every implementation of its calls
    // does so for a privileged user; the attribute itself decides.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      Refuse(Refusal::kReadOnly);
      return;
    }
    const HANDLE handle = Open(wide, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (handle == INVALID_HANDLE_VALUE) {
      SystemFailed();
      return;
    }
    held_ = File(Held(handle));
    // A device name (CON, NUL, COM1) opens a device.
    if (GetFileType(handle) != FILE_TYPE_DISK || !IdentityOf(handle, state.old)) {
      Refuse(Refusal::kNotRegular);
      return;
    }
    state.replaces = true;
    state.target = FinalName(handle);
    if (state.target.empty()) state.target = wide;
    if ((attributes & kKeptAttributes) != 0) state.attributes = attributes & kKeptAttributes;
    state.security = AccessRules(handle, state.rules);
  }

  const std::wstring folder = FolderOf(state.target);
  RemoveStaleTemporaries(folder);
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    std::wstring candidate = folder + WideFromUtf8(TemporaryName(kTemporaryPrefix, GetCurrentProcessId(), attempt));
    // DELETE: a console's Ctrl+C removes it through this handle (RemoveAndStop).
    const HANDLE handle =
        Open(candidate, GENERIC_READ | GENERIC_WRITE | WRITE_DAC | DELETE, 0, CREATE_NEW, state.attributes);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      SystemFailed();
      return;
    }
    // From here on nothing allocates.
    state.temp = std::move(candidate);
    file_ = File(Held(handle));
    if (!KeepAccessRules(handle, state.security, state.rules)) {
      SystemFailed();
      file_.Close();
      Delete(state.temp);
      state.temp.clear();
      return;
    }
    RemoveOnStop(handle, state.temp.c_str());
    return;
  }
  SetLastError(ERROR_FILE_EXISTS);
  SystemFailed();
}

Replacement::~Replacement() {
  if (!state_->temp.empty()) SetPending(INVALID_HANDLE_VALUE, state_->temp.c_str());
  file_.Close();
  if (!committed_ && !state_->temp.empty()) {
    QuietErrors quiet;
    Delete(state_->temp);
  }
  if (!state_->temp.empty()) KeepOnStop();
}

bool Replacement::Commit() {
  if (!file_.is_open()) return false;
  State& state = *state_;
  bool ok = file_.Flush();
  // From the close to the move a stop removes the temporary by its name.
  SetPending(INVALID_HANDLE_VALUE, state.temp.c_str());
  ok = file_.Close() && ok;
  // The move must delete the old target, which our own no-sharing handle would forbid.
  held_.Close();
  if (!ok) return false;
  QuietErrors quiet;
  // The name must still hold what it held at the start. No call compares and moves in one
  // step: another file put in the old one's place in the instant between this look and the
  // move is replaced. A new report's move replaces nothing at all.
  Identity now;
  const bool present = IdentityOfName(state.target, now);
  if (state.replaces ? !present || !(now == state.old) : present) return Refuse(Refusal::kTaken);
  committed_ = Move(state.temp, state.target, state.replaces);
  if (!committed_) {
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return Refuse(Refusal::kTaken);
    return SystemFailed();
  }
  KeepOnStop();
  state.temp.clear();
  return true;
}

}  // namespace report::platform
