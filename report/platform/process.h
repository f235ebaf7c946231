// Process-wide settings vorrel makes once at start, before any text is read.
#pragma once

namespace report::platform {

// Asks the memory allocator to keep the big blocks the run frees for the next text
// instead of handing them back to the system. Every replacement returns a whole new
// template text and frees the old one, so without it each line of a long data file pays
// for faulting a template-sized block in afresh. Where the allocator has no such
// setting it does nothing.
void KeepFreedMemory();

}  // namespace report::platform
