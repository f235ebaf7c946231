// Test support: a replacement operator new that can be told to fail, for exhausted-memory tests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fault {

// The k-th allocation request from now on (k >= 1) throws std::bad_alloc; with
// persistent, every request after it fails too. k = 0 lets every request through.
void FailAllocation(uint64_t k, bool persistent = false);

// Requests larger than this many bytes fail (0: no limit). The fuzz targets use it so
// that an input that makes a text grow without end meets exhausted memory early.
void LimitAllocationSize(size_t bytes);

// Requests that would bring the bytes asked for since this call beyond the total fail
// (0: no limit): the fuzz targets' bound on the work one input may cause.
void LimitAllocationTotal(uint64_t bytes);

// Allocation requests since the last FailAllocation, and whether one was refused since
// then or since a limit was last set.
uint64_t Allocations();
bool Refused();

// Arms FailAllocation for the length of a scope and lets everything through again after.
class ScopedFailure {
 public:
  explicit ScopedFailure(uint64_t k, bool persistent = false) { FailAllocation(k, persistent); }
  ~ScopedFailure() { FailAllocation(0); }
  ScopedFailure(const ScopedFailure&) = delete;
  ScopedFailure& operator=(const ScopedFailure&) = delete;
};

}  // namespace fault
