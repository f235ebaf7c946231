// The points where a test build of the file-system seam can make a system call fail.
#pragma once

#include <cstddef>

namespace report::platform {

// The kinds of file-system call that the hooks count and can fail, each wrapped once in the
// seam. On Windows a file's hold on other openers comes with its open (the share mode): there
// kLock is the hold of an open of an existing file, failing as another opener would make it.
enum class FileCall { kOpen, kLock, kRead, kWrite, kFsync, kClose, kRename, kUnlink };

#ifdef VORREL_FILE_FAULTS
// Defined by the test that builds the seam with its hooks (tests/faults/file_faults.cpp).
// The error (errno, or a Windows error code) that this call is to fail with, or 0 to make it.
int InjectedFailure(FileCall call);
// The most bytes one read may bring in (0: no limit), as a system that returns short reads.
size_t InjectedReadLimit();
#else
// Shipped builds: no hooks, nothing to switch, and the compiler drops every check.
constexpr int InjectedFailure(FileCall) { return 0; }
constexpr size_t InjectedReadLimit() { return 0; }
#endif

}  // namespace report::platform
