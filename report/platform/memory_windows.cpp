// Windows: large pages need a privilege that users lack, so large blocks are used as they come.
#include "report/platform/memory.h"

namespace report::platform {

void AdviseLargeBlock(void*, std::size_t) {}

}  // namespace report::platform
