// Test support: every operator new and delete of the program, on malloc, with a switch to fail.
#include "tests/faults/allocation.h"

#include <cstdlib>
#include <new>

namespace fault {
namespace {

// Single-threaded tests only: plain counters are enough.
uint64_t fail_at = 0;
bool fail_persistent = false;
uint64_t requests = 0;
bool refused = false;
size_t size_limit = 0;
uint64_t total_limit = 0;
uint64_t total = 0;

void* Allocate(size_t size) {
  ++requests;
  total += size;
  const bool fail = (fail_at != 0 && (requests == fail_at || (fail_persistent && requests > fail_at))) ||
                    (size_limit != 0 && size > size_limit) || (total_limit != 0 && total > total_limit);
  if (fail) {
    refused = true;
    return nullptr;
  }
  // malloc(0) may give null; a C++ allocation never does.
  return std::malloc(size == 0 ? 1 : size);
}

void* AllocateOrThrow(size_t size) {
  void* memory = Allocate(size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

}  // namespace

void FailAllocation(uint64_t k, bool persistent) {
  fail_at = k;
  fail_persistent = persistent;
  requests = 0;
  refused = false;
}

void LimitAllocationSize(size_t bytes) {
  size_limit = bytes;
  refused = false;
}

void LimitAllocationTotal(uint64_t bytes) {
  total_limit = bytes;
  total = 0;
  refused = false;
}

uint64_t Allocations() { return requests; }

bool Refused() { return refused; }

}  // namespace fault

// Every form is replaced, so that new and delete always meet the same allocator (the
// sanitizers' own operators are set aside, and their malloc still sees every block).
void* operator new(size_t size) { return fault::AllocateOrThrow(size); }
void* operator new[](size_t size) { return fault::AllocateOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return fault::Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return fault::Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
