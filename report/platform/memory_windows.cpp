// The memory seam on Windows: the process heap already gives large blocks back when they are freed.
#include "report/platform/memory.h"

namespace report::platform {

void GiveLargeBlocksBack() {}

}  // namespace report::platform
