// The file system as vorrel uses it: whole files opened with no other opener, names as text.
#pragma once

#include <cstddef>
#include <cstdint>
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
  // A new file in the folder of target, read-write; its name goes to temp_name.
  static File CreateBeside(std::string_view target, std::string& temp_name);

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
  static constexpr intptr_t kClosed = -1;
  explicit File(intptr_t handle) : handle_(handle) {}
  intptr_t handle_ = kClosed;
};

// Puts the file from in the place of to in one step, replacing to when it exists.
// held_target is to as opened for writing (not open when to did not exist); it keeps
// other openers out for as long as the platform allows and is closed on return.
bool PutInPlace(std::string_view from, std::string_view to, File& held_target);
// Removes the file; false when it could not.
bool RemoveFile(std::string_view name);

}  // namespace report::platform
