// How the programs' memory goes back to the system: large blocks as soon as they are freed.
#pragma once

namespace report::platform {

// Asks the C library to give every large block (128 KiB and more) back to the system as soon as
// it is freed, and to take each one from the system anew. A run holds a few large texts and
// indexes that come and go (the walk's index gives way to the report it writes): kept in the
// heap once freed, their room would stay part of the run's resident size to its end. Call it
// once, first thing in main. Natively with glibc this fixes its threshold, which it would
// otherwise raise to the size of each large block freed; elsewhere there is nothing to do (the
// Windows heap already gives blocks of more than about half a megabyte back at once).
void GiveLargeBlocksBack();

}  // namespace report::platform
