// The seam's fault hooks: one pointer, null unless a test installs its hooks.
#include "report/platform/fault_hooks.h"

namespace report::platform {
namespace {

const FileFaultHooks* installed = nullptr;

}  // namespace

void SetFileFaultHooks(const FileFaultHooks* hooks) { installed = hooks; }

int InjectedFailure(FileCall call) { return installed != nullptr ? installed->failure(call) : 0; }

size_t InjectedReadLimit() { return installed != nullptr ? installed->read_limit() : 0; }

}  // namespace report::platform
