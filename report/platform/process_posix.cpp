// POSIX: the process settings; with glibc, malloc keeps freed blocks of any size.
#include <climits>  // also names the C library, which the test below needs

#include "report/platform/process.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace report::platform {

void KeepFreedMemory() {
#if defined(__GLIBC__)
  // glibc serves a big block with its own mapping and unmaps it when freed, and gives
  // the top of the heap back once it is free: either way the next text of the same size
  // starts as untouched pages. With no mappings and no trimming, a freed template is
  // reused as it stands. Tried against a mapping threshold of 32 MiB (the highest glibc
  // accepts): as fast, and it kept more memory resident on table runs.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
#endif
}

}  // namespace report::platform
