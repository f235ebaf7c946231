// Scoped x87 mode: 64-bit precision, round to nearest, exceptions masked; the caller's mode comes back.
#pragma once

#include <cstdint>

namespace toolkit {

// Extended-precision arithmetic is only exact to the rules when the x87 unit is
// in this mode, and a library must hand its host the mode the host had.
// Where the compiler does double arithmetic in SSE (x86-64), MXCSR is held to
// round-to-nearest with exceptions masked as well, for the same reason.
class ScopedFpuMode {
 public:
  // 0x037F: all six exceptions masked, precision 64-bit (PC=11), rounding nearest (RC=00).
  static constexpr uint16_t kControlWord = 0x037F;

  ScopedFpuMode() {
    asm volatile("fnstcw %0" : "=m"(saved_) : : "memory");
    uint16_t wanted = kControlWord;
    asm volatile("fnclex\n\tfldcw %0" : : "m"(wanted) : "memory");
#if defined(__SSE__)
    asm volatile("stmxcsr %0" : "=m"(saved_mxcsr_) : : "memory");
    // 0x1F80: all exceptions masked, round to nearest, no flush-to-zero or denormals-are-zero.
    uint32_t wanted_mxcsr = 0x1F80;
    asm volatile("ldmxcsr %0" : : "m"(wanted_mxcsr) : "memory");
#endif
  }
  // The flags our arithmetic raised are cleared first: with a caller's word that
  // unmasks an exception, a pending flag would trap at the caller's next x87 instruction.
  ~ScopedFpuMode() {
    asm volatile("fnclex\n\tfldcw %0" : : "m"(saved_) : "memory");
#if defined(__SSE__)
    asm volatile("ldmxcsr %0" : : "m"(saved_mxcsr_) : "memory");
#endif
  }
  ScopedFpuMode(const ScopedFpuMode&) = delete;
  ScopedFpuMode& operator=(const ScopedFpuMode&) = delete;

  // The control word in force now, for tests and for code that must check it.
  static uint16_t Current() {
    uint16_t word;
    asm volatile("fnstcw %0" : "=m"(word) : : "memory");
    return word;
  }

 private:
  uint16_t saved_;
#if defined(__SSE__)
  uint32_t saved_mxcsr_;
#endif
};

}  // namespace toolkit
