// The file system as vorrel uses it: whole files opened with no other opener, names as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace report::platform {

// The characters after which a path's folder part ends ("\" and ":" on Windows, "/" elsewhere).
std::string_view FolderSeparators();

// True when the file system has an entry of that name and it is not a folder.
bool HasFileEntry(std::string_view name);
// True when the name's attributes can be read and mark a folder.
bool IsFolder(std::string_view name);

// An open file that no other opener may open while it is held (share mode 0 on Windows,
// an exclusive flock elsewhere). Closes itself when dropped; Close() tells whether that worked.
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

  // An existing file, read-write or, when that is refused, read-only. Never creates one.
  static File OpenExisting(std::string_view name);
  // An existing file, read-write only: fails for a read-only or held file, or a folder.
  static File OpenExistingForWriting(std::string_view name);

  bool is_open() const { return handle_ != kClosed; }
  // The length of a disk file; anything else (a device, a pipe) counts as 0.
  bool Size(uint64_t& size);
  // One read from the current position; got is how many bytes came.
  bool Read(char* buffer, size_t count, size_t& got);
  // Writes all the bytes from the current position.
  bool Write(std::string_view bytes);
  // Puts what was written on the disk.
  bool Flush();
  // Lets go of the file; true when it was not open.
  bool Close();

 private:
  friend class Replacement;
  static constexpr intptr_t kClosed = -1;
  explicit File(intptr_t handle) : handle_(handle) {}
  intptr_t handle_ = kClosed;
};

// The new content of a file, written to a new file beside it that then takes its place in
// one step, or is removed. Both need no memory, so running out of it never leaves the new
// file behind: everything the system is handed is made when the new file is created.
class Replacement {
 public:
  // Creates the new file in the folder of target; is_open() tells whether that worked.
  explicit Replacement(std::string_view target);
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;
  // Removes the new file unless it took the target's place.
  ~Replacement();

  bool is_open() const { return file_.is_open(); }
  bool Write(std::string_view bytes) { return file_.Write(bytes); }
  // Puts the written bytes on the disk, closes the new file and puts it in the target's
  // place. held_target is the target as opened for writing (not open when there was none):
  // it keeps other openers out for as long as the system allows and is closed on return.
  bool Commit(File& held_target);

 private:
  struct Names;  // the new file's and the target's names in the system's own form
  std::unique_ptr<Names> names_;
  File file_;
  bool committed_ = false;
};

}  // namespace report::platform
