// The programs' operator new: the standard one on malloc, with the large blocks that hold whole
// texts handed to the system's large-block hint. A big run writes several such texts end to
// end, and the system touching their memory one small page at a time was a large part of it.
// vorrel and vorrel-check link this file; the libraries and their tests keep the standard one.
#include <cstdlib>
#include <new>

#include "report/platform/memory.h"

namespace {

constexpr std::size_t kLargeBlock = std::size_t{8} << 20;

}  // namespace

// The array and nothrow forms call this one; every form of delete frees with std::free.
void* operator new(std::size_t size) {
  void* const block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  if (size >= kLargeBlock) report::platform::AdviseLargeBlock(block, size);
  return block;
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
