// The reason of the file-system seam's last failure, kept for whoever reports it.
#include "report/platform/file_system.h"

namespace report::platform {
namespace {

Failure last_failure;

}  // namespace

void NoteFailure(Refusal refusal, int error) { last_failure = {refusal, error}; }

Failure LastFailure() { return last_failure; }

}  // namespace report::platform
