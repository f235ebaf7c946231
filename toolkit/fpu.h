// Scoped x87 mode: 64-bit precision, round to nearest, exceptions masked; the caller's mode comes back.
#pragma once

#include <cstdint>

namespace toolkit {

// Extended-precision arithmetic is only exact to the rules when the x87 unit is
// in this mode, and a library must hand its host the mode the host had.
class ScopedFpuMode {
 public:
  ScopedFpuMode() {
    asm volatile("fnstcw %0" : "=m"(saved_));
    // 0x037F: all six exceptions masked, precision 64-bit (PC=11), rounding nearest (RC=00).
    uint16_t wanted = 0x037F;
    asm volatile("fnclex\n\tfldcw %0" : : "m"(wanted));
  }
  ~ScopedFpuMode() { asm volatile("fnclex\n\tfldcw %0" : : "m"(saved_)); }
  ScopedFpuMode(const ScopedFpuMode&) = delete;
  ScopedFpuMode& operator=(const ScopedFpuMode&) = delete;

  // The control word in force now, for tests and for code that must check it.
  static uint16_t Current() {
    uint16_t word;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
  }

 private:
  uint16_t saved_;
};

}  // namespace toolkit
