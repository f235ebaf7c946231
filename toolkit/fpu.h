// Scoped x87 mode: 64-bit precision, round to nearest, exceptions masked; the caller's mode comes back.
#pragma once

#include <cstdint>

namespace toolkit {

// 0x037F: all six exceptions masked, precision 64-bit (PC=11), rounding nearest (RC=00).
constexpr uint16_t kFpuControlWord = 0x037F;

// FpuControlWord: the x87 control word in force now.
//   Example: after LoadFpuControlWord(0x027F), FpuControlWord() == 0x027F.
// LoadFpuControlWord: makes `word` the control word. The exception flags stay as they are, so
//   when `word` unmasks an exception whose flag is set, the next x87 instruction traps.
// ClearFpuExceptionFlags: clears the exception flags that earlier arithmetic set.
#if defined(__i386__) || defined(__x86_64__)
constexpr bool kHasX87 = true;

inline uint16_t FpuControlWord() {
  uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word) : : "memory");
  return word;
}
inline void LoadFpuControlWord(uint16_t word) { asm volatile("fldcw %0" : : "m"(word) : "memory"); }
inline void ClearFpuExceptionFlags() { asm volatile("fnclex" : : : "memory"); }
#else
// Any other processor has no x87 unit to set: these helpers, and so ScopedFpuMode, do nothing
// there, and the arithmetic runs in the platform's own mode. FpuControlWord() reads kFpuControlWord.
constexpr bool kHasX87 = false;

inline uint16_t FpuControlWord() { return kFpuControlWord; }
inline void LoadFpuControlWord(uint16_t) {}
inline void ClearFpuExceptionFlags() {}
#endif

// Where the compiler does double arithmetic in SSE (x86-64), MXCSR holds that unit's mode.
// 0x1F80: all exceptions masked, round to nearest, no flush-to-zero or denormals-are-zero.
constexpr uint32_t kSseControlWord = 0x1F80;

// SseControlWord: MXCSR now; LoadSseControlWord: makes `word` MXCSR. Without SSE they do nothing
// and SseControlWord() reads kSseControlWord.
//   Example: after LoadSseControlWord(0x3F80), SseControlWord() == 0x3F80 (x86-64).
#if defined(__SSE__)
constexpr bool kHasSse = true;

inline uint32_t SseControlWord() {
  uint32_t word;
  asm volatile("stmxcsr %0" : "=m"(word) : : "memory");
  return word;
}
inline void LoadSseControlWord(uint32_t word) { asm volatile("ldmxcsr %0" : : "m"(word) : "memory"); }
#else
constexpr bool kHasSse = false;

inline uint32_t SseControlWord() { return kSseControlWord; }
inline void LoadSseControlWord(uint32_t) {}
#endif

// The conversions of numbers.h and the offset library's polar arithmetic give the same bits
// in every build only with the full 64-bit significand and rounding to nearest, whatever mode
// the host runs in; and a library must hand its host back the mode the host had.
// Where the compiler does double arithmetic in SSE (x86-64), MXCSR is held to
// kSseControlWord as well, for the same reason.
class ScopedFpuMode {
 public:
  ScopedFpuMode() : saved_(FpuControlWord()), saved_sse_(SseControlWord()) {
    ClearFpuExceptionFlags();
    LoadFpuControlWord(kFpuControlWord);
    LoadSseControlWord(kSseControlWord);
  }
  // The flags our arithmetic raised are cleared first: with a caller's word that
  // unmasks an exception, a pending flag would trap at the caller's next x87 instruction.
  ~ScopedFpuMode() {
    ClearFpuExceptionFlags();
    LoadFpuControlWord(saved_);
    LoadSseControlWord(saved_sse_);
  }
  ScopedFpuMode(const ScopedFpuMode&) = delete;
  ScopedFpuMode& operator=(const ScopedFpuMode&) = delete;

 private:
  uint16_t saved_;
  uint32_t saved_sse_;
};

}  // namespace toolkit
