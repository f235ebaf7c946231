// Windows: the process settings; nothing is changed, the system heap is used as it comes.
#include "report/platform/process.h"

namespace report::platform {

void KeepFreedMemory() {}

}  // namespace report::platform
