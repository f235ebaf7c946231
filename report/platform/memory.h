// Memory as the system hands it out: a hint for the large blocks that hold whole texts.
#pragma once

#include <cstddef>

namespace report::platform {

// Tells the system that a block just allocated, and not written yet, is to be written end to
// end. On Linux its pages are offered as transparent huge pages, so writing it takes a fault
// per 2 MiB instead of per 4 KiB, and giving it back is as quick; elsewhere it does nothing.
void AdviseLargeBlock(void* block, std::size_t size);

}  // namespace report::platform
