// Test support: the file-system seam's fault hooks (report/platform/fault_hooks.h), told what to fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "report/platform/fault_hooks.h"

namespace fault {

using report::platform::FileCall;

// The k-th call of that kind from now on (k >= 1) fails with error (errno, or a Windows error
// code); with persistent, every later one of that kind too. k = 0 lets every call through.
// Counts, the log and a watch set before start again.
void FailFileCall(FileCall call, uint64_t k, bool persistent, int error);

// Runs look just before the k-th call of that kind from now on is made (or failed).
void WatchFileCall(FileCall call, uint64_t k, std::function<void()> look);

// Whether a call was failed since the last FailFileCall.
bool FileCallFailed();

// Every call since the last FailFileCall, in order.
const std::vector<FileCall>& FileCallLog();

// The most bytes one read brings in (0: no limit).
void LimitFileReads(size_t bytes);

// Arms FailFileCall for the length of a scope and lets every call through again after.
class ScopedFileFailure {
 public:
  ScopedFileFailure(FileCall call, uint64_t k, bool persistent, int error) { FailFileCall(call, k, persistent, error); }
  ~ScopedFileFailure() { FailFileCall(FileCall::kOpen, 0, false, 0); }
  ScopedFileFailure(const ScopedFileFailure&) = delete;
  ScopedFileFailure& operator=(const ScopedFileFailure&) = delete;
};

}  // namespace fault
