// Test support: the definitions of the seam's fault hooks, counting calls and failing the chosen one.
#include "tests/faults/file_faults.h"

#include <utility>

namespace fault {
namespace {

// Single-threaded tests only: plain counters are enough.
FileCall fail_call = FileCall::kOpen;
uint64_t fail_at = 0;
bool fail_persistent = false;
int fail_error = 0;
bool failed = false;
uint64_t calls = 0;  // of the kind to fail
std::vector<FileCall> call_log;
FileCall watch_call = FileCall::kOpen;
uint64_t watch_at = 0;
uint64_t watched_calls = 0;
std::function<void()> watch;
size_t read_limit = 0;

}  // namespace

void FailFileCall(FileCall call, uint64_t k, bool persistent, int error) {
  fail_call = call;
  fail_at = k;
  fail_persistent = persistent;
  fail_error = error;
  failed = false;
  calls = 0;
  call_log.clear();
  watch_at = 0;
  watch = nullptr;
}

void WatchFileCall(FileCall call, uint64_t k, std::function<void()> look) {
  watch_call = call;
  watch_at = k;
  watched_calls = 0;
  watch = std::move(look);
}

bool FileCallFailed() { return failed; }

const std::vector<FileCall>& FileCallLog() { return call_log; }

void LimitFileReads(size_t bytes) { read_limit = bytes; }

namespace {

int Injected(FileCall call) {
  call_log.push_back(call);
  if (watch && call == watch_call && ++watched_calls == watch_at) watch();
  if (fail_at == 0 || call != fail_call) return 0;
  ++calls;
  if (calls == fail_at || (fail_persistent && calls > fail_at)) {
    failed = true;
    return fail_error;
  }
  return 0;
}

size_t ReadLimit() { return read_limit; }

}  // namespace
}  // namespace fault

namespace fault {
namespace {

constexpr report::platform::FileFaultHooks kHooks{Injected, ReadLimit};

// Installed before main, so that the test program's every call of the seam is counted.
[[maybe_unused]] const bool installed = [] {
  report::platform::SetFileFaultHooks(&kHooks);
  return true;
}();

}  // namespace
}  // namespace fault
