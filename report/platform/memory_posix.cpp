// POSIX: large blocks offered transparent huge pages where the system has them (Linux).
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "report/platform/memory.h"

namespace report::platform {

void AdviseLargeBlock(void* block, std::size_t size) {
#if defined(MADV_HUGEPAGE)
  // madvise takes whole pages: the ones that lie inside the block.
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = (start + page - 1) / page * page;
  const std::uintptr_t end = (start + size) / page * page;
  // Only a hint: where the system refuses it, the block is used as it is.
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
  (void)block;
  (void)size;
#endif
}

}  // namespace report::platform
