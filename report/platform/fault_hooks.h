// The points where a test can make a file-system call of the seam fail.
#pragma once

#include <cstddef>

namespace report::platform {

// The kinds of file-system call that the hooks count and can fail, each wrapped once in the
// seam. On Windows a file's hold on other openers comes with its open (the share mode): there
// kLock is the hold of an open of an existing file, failing as another opener would make it.
enum class FileCall { kOpen, kLock, kRead, kWrite, kFsync, kClose, kRename, kUnlink };

// What a test installs to count the seam's calls and fail the ones it chooses.
//
// The seam is built once, and the shipped programs carry the hooks as a pointer that nothing
// sets: the fault tests then run the very code that ships, and no test build depends on which
// of two builds of one file the linker takes. The price is one test of a null pointer per
// system call, nothing beside the call itself.
struct FileFaultHooks {
  // The error (errno, or a Windows error code) that this call is to fail with, or 0 to make it.
  int (*failure)(FileCall call);
  // The most bytes one read may bring in (0: no limit), as a system that returns short reads.
  size_t (*read_limit)();
};

// Makes hooks (null for none, as in every shipped run) the seam's from now on; hooks must
// outlive their use. Example: SetFileFaultHooks(&counting); ... SetFileFaultHooks(nullptr);
void SetFileFaultHooks(const FileFaultHooks* hooks);

// What the seam asks before a call: the installed hook's answer, or 0 (make the call, no read
// limit) when none is installed. Example: without hooks, InjectedFailure(FileCall::kOpen) == 0.
int InjectedFailure(FileCall call);
size_t InjectedReadLimit();

}  // namespace report::platform
