// The memory seam natively: glibc's threshold for blocks of their own, fixed.
#include <cstdlib>  // which C library this is

#include "report/platform/memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace report::platform {

namespace {

// glibc's own starting threshold; setting it at all stops it from growing.
constexpr int kLargeBlock = 128 * 1024;

}  // namespace

void GiveLargeBlocksBack() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, kLargeBlock);
#endif
}

}  // namespace report::platform
