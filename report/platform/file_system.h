// The file system as vorrel uses it: regular files read whole or replaced whole, names as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace report::platform {

// File names. On Windows a name is UTF-8: the UTF-16 that the user typed, converted exactly,
// which reaches the wide system calls as it was typed. Elsewhere it is the bytes as given.

// The characters after which a path's folder part ends ("\" and ":" on Windows, "/" elsewhere).
std::string_view FolderSeparators();

// How many characters the system counts in a name: UTF-16 units on Windows, bytes elsewhere.
// NameLength("日本.rtf") is 6 on Windows, 10 elsewhere.
size_t NameLength(std::string_view name);

// A name written as text in the system's code page, as a data file holds it, made a name: on
// Windows converted exactly from the ANSI code page ("\xC5.png" in code page 1252 names
// "Å.png"), empty when the text is not valid in that code page; elsewhere unchanged.
std::string NameFromText(std::string_view text);

// A name as text in the system's code page, for showing it: on Windows a character that the
// code page lacks becomes the system's nearest choice ("Łodz.rtf" shows as "Lodz.rtf" in
// code page 1252); elsewhere unchanged.
std::string TextFromName(std::string_view name);

// Why the seam's last failed call failed: what it refused on its own, or the system's error.
// Each call that fails replaces the last one's; vorrel works on one thread.
enum class Refusal {
  kNone,          // nothing has failed, or the reason is not known
  kSystem,        // the system refused: Failure::error says why
  kName,          // an empty name, or one holding a NUL byte
  kWildcard,      // a name holding "*" or "?"
  kFolder,        // a folder, where a file is wanted
  kNotRegular,    // a device, a pipe or a socket
  kDanglingLink,  // a symbolic link whose file is missing
  kForeignLink,   // a link that the rule for sticky world-writable folders does not follow
  kReparsePoint,  // Windows: a report name that is a link or another reparse point
  kReadOnly,      // a file whose mode grants no write, or that has the read-only attribute
  kHeld,          // a file that another program holds (a lock, or a share mode)
  kTaken,         // the name held another file at the last step than at the first
  kChanged,       // a file that ended before its size while it was read
  kTooLarge,      // more than the most one text may hold
  kNoMemory,      // memory ran out
};
struct Failure {
  Refusal refusal = Refusal::kNone;
  int error = 0;  // with kSystem: errno natively, a Windows error code on Windows
};
// NoteFailure(Refusal::kHeld) and then LastFailure().refusal is Refusal::kHeld.
void NoteFailure(Refusal refusal, int error = 0);
Failure LastFailure();

// The system's own words for an error, as text for showing (the code page's on Windows):
// SystemMessage(ENOENT) is "No such file or directory" natively.
std::string SystemMessage(int error);

// True when the file system has an entry of that name and it is not a folder.
bool HasFileEntry(std::string_view name);
// True when the name's attributes can be read and mark a folder.
bool IsFolder(std::string_view name);
// True when both names lead to one existing file, however each is spelled (through "./", a
// link, another case on Windows): SameFile("a.odt", "./a.odt") is true when a.odt exists.
bool SameFile(std::string_view one, std::string_view other);

// A regular file open for reading, shared with other readers only: while it is open nobody
// replaces it through Replacement. Windows shares it with FILE_SHARE_READ, so a file that
// another program has open for writing is refused. Elsewhere it takes a shared flock, so a file
// held with an exclusive flock is refused; a writer that takes no lock cannot be seen. Where the
// file system has no locks the file is used without them. Closes itself when dropped.
class File {
 public:
  File() = default;
  File(File&& other) noexcept : handle_(other.handle_) { other.handle_ = kClosed; }
  File& operator=(File&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = other.handle_;
      other.handle_ = kClosed;
    }
    return *this;
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { Close(); }

  // An existing regular file; anything else (a folder, a device, a pipe) is not opened.
  // Never creates a file.
  static File OpenForReading(std::string_view name);

  bool is_open() const { return handle_ != kClosed; }
  // The file's length in bytes.
  bool Size(uint64_t& size);
  // Exactly count bytes from the current position, however many reads that takes; false when
  // a read fails or the file ends first.
  bool Read(char* buffer, size_t count);
  // Lets go of the file; true when it was not open.
  bool Close();

 private:
  friend class Replacement;
  static constexpr intptr_t kClosed = -1;
  explicit File(intptr_t handle) : handle_(handle) {}
  // Writes all the bytes from the current position.
  bool Write(std::string_view bytes);
  // Puts what was written on the disk.
  bool Flush();
  intptr_t handle_ = kClosed;
};

// The new content of a file, written to a temporary file beside it that then takes its place in
// one step, or is removed: the file holds its old bytes or all the new ones, never a mix.
//
// Only a regular file that we could write ourselves is replaced: not a folder, a device, a pipe
// or a socket, not a read-only file (on every build and for every user: a file whose mode grants
// no write bit natively, the read-only attribute on Windows), and not one that another opener
// holds. The old file is held exclusively from the constructor on, for as long as the system
// allows. Natively a symbolic link, in a folder part of the name or as its last part, is followed
// only where the kernel's rule for sticky world-writable folders would follow it (in /tmp, a link
// that belongs to us or to the folder's owner), part by part from the folder opened before it;
// the file it names is replaced in its own folder and the link stays a link; a dangling link is
// refused. On Windows a name that is a link or another reparse point is refused. A hard link is
// broken: the other names keep the old bytes.
//
// The last step replaces only what was there at the start: a new file never takes the place of
// one that appeared meanwhile (RENAME_NOREPLACE natively, a move without replace on Windows;
// where the file system refuses that flag, a look just before the rename), and an old file is
// replaced only while its name still holds it (a look just before the rename). Such a look
// leaves an instant in which a file put there is replaced: no call compares and renames at once.
// Natively the temporary is made, renamed, removed and synced through the folder as it was
// opened at the start, so a folder renamed meanwhile gets the new file or nothing.
//
// The replaced file keeps what it can of the old one. Natively the temporary is private (0600)
// from its first byte and gets, just before it takes the old file's place, the old mode without
// set-user and set-group bits, or for a new file the mode a plain create gives (0666 less the
// umask); root gives it the old owner and group, anyone else the old group where the system
// allows and becomes its owner. On Windows it is created with the old file's attributes and,
// where they differ from what the folder gives a new file, the old file's own access rules.
//
// Leftovers: while the temporary exists, SIGTERM, SIGINT, SIGHUP, SIGQUIT and SIGXCPU remove it
// and then end the run as the signal would, and SIGXFSZ is ignored so that a write past the file
// size limit fails as on a full disk; on Windows a console's Ctrl+C, Ctrl+Break or close removes
// it and ends the run with STATUS_CONTROL_C_EXIT. A run killed outright leaves it; the next
// replacement in that folder removes temporaries of this naming pattern that no live run holds,
// that this run did not read as an input and that have not changed for a minute: only a regular
// file found under that name in that folder, never through a link. Where the file system has no
// locks none is removed. Where it keeps no modes or owners (FAT), the run goes on without them.
//
// Running out of memory never leaves the temporary behind: every name the system is handed is
// made before the temporary is created, and nothing after that allocates.
class Replacement {
 public:
  // Holds the old file and creates the temporary; is_open() tells whether that worked.
  explicit Replacement(std::string_view target);
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;
  // Removes the temporary unless it took the target's place.
  ~Replacement();

  bool is_open() const { return file_.is_open(); }
  bool Write(std::string_view bytes) { return file_.Write(bytes); }
  // Puts the written bytes on the disk and the temporary in the target's place, then the folder's
  // new entry on the disk where the system can (MOVEFILE_WRITE_THROUGH on Windows, an fsync of
  // the folder elsewhere). True when the new content took the target's place.
  bool Commit();

 private:
  struct State;  // the names in the system's own form and what the old file had
  std::unique_ptr<State> state_;
  File held_;  // the old file, when there is one
  File file_;  // the temporary
  bool committed_ = false;
};

}  // namespace report::platform
