// The programs' operator new: the standard one on malloc, with the large blocks that hold whole
// texts handed to the system's large-block hint. A big run writes several such texts end to
// end, and the system touching their memory one small page at a time was a large part of it.
// vorrel and vorrel-check link this file; the libraries and their tests keep the standard one.
#include <cstdlib>
#include <new>

#include "report/platform/memory.h"

namespace {

constexpr std::size_t kLargeBlock = std::size_t{8} << 20;

void* Allocate(std::size_t size) noexcept {
  void* const block = std::malloc(size == 0 ? 1 : size);  // a C++ allocation is never null
  if (block != nullptr && size >= kLargeBlock) report::platform::AdviseLargeBlock(block, size);
  return block;
}

void* AllocateOrThrow(std::size_t size) {
  void* const block = Allocate(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

// Every form without an alignment is replaced, so that new and delete always meet the same
// allocator (a sanitizer's own forms are set aside too). The std::align_val_t forms are left to
// the library: an over-aligned object is always freed by the aligned delete that pairs with its
// aligned new, never by these, so the two families cannot meet; no type of the programs is
// over-aligned, so the texts that want the large-block hint never come through them; and an
// aligned block needs the platform's own aligned allocation and release (aligned_alloc, or
// _aligned_malloc with its _aligned_free on Windows), a second allocator for no gain.
void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
