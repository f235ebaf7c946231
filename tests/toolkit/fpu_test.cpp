// Tests of the scoped FPU mode, and that the number functions neither depend on nor change the caller's mode.
#include "toolkit/fpu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "toolkit/numbers.h"

namespace toolkit {
namespace {

// Control words a host may be in: the 53-bit default of Windows programs,
// 53-bit rounding down, 64-bit rounding toward zero, 24-bit rounding up.
constexpr uint16_t kCallerWords[] = {0x027F, 0x067F, 0x0F7F, 0x087F};

// Puts the FPU in a caller's mode for one test and back to the usual one after. Flags left by
// earlier arithmetic are cleared first, so a word that unmasks an exception does not trap on them.
// With SSE the rounding bits of MXCSR follow the x87 word's rounding field.
class CallerMode {
 public:
  explicit CallerMode(uint16_t word) {
    ClearFpuExceptionFlags();
    LoadFpuControlWord(word);
#if defined(__SSE__)
    LoadSseControlWord(0x1F80u | ((word & 0x0C00u) << 3));
#endif
  }
  ~CallerMode() {
    ClearFpuExceptionFlags();
    LoadFpuControlWord(kFpuControlWord);
#if defined(__SSE__)
    LoadSseControlWord(0x1F80);
#endif
  }
};

// Masks the sticky flags, which the arithmetic of a test may set.
constexpr uint32_t kMxcsrFlags = 0x3F;

TEST(ScopedFpuMode, SetsExtendedModeAndRestoresTheCallers) {
  if (!kHasX87) GTEST_SKIP() << "no x87 unit: ScopedFpuMode does nothing here";
  for (uint16_t word : kCallerWords) {
    CallerMode caller(word);
    {
      ScopedFpuMode mode;
      EXPECT_EQ(FpuControlWord(), 0x037F);
#if defined(__SSE__)
      EXPECT_EQ(SseControlWord() & ~kMxcsrFlags, 0x1F80u);
#endif
      {
        ScopedFpuMode nested;
        EXPECT_EQ(FpuControlWord(), 0x037F);
      }
      EXPECT_EQ(FpuControlWord(), 0x037F);
    }
    EXPECT_EQ(FpuControlWord(), word);
#if defined(__SSE__)
    EXPECT_EQ(SseControlWord() & ~kMxcsrFlags, 0x1F80u | ((word & 0x0C00u) << 3));
#endif
  }
}

// 1 + 2^-63 needs the whole 64-bit significand: with 53 bits it is 1.
TEST(ScopedFpuMode, ArithmeticHasTheFullSignificand) {
  if (!kHasX87) GTEST_SKIP() << "no x87 unit: ScopedFpuMode does nothing here";
  CallerMode caller(0x027F);
  volatile long double one = 1.0L;
  volatile long double tiny = 0x1p-63L;
  {
    ScopedFpuMode mode;
    long double sum = one + tiny;
    EXPECT_NE(sum, 1.0L);
  }
  long double sum = one + tiny;
  EXPECT_EQ(sum, 1.0L);
}

// A host that unmasks the precision exception must not trap on its next x87
// instruction because of a flag our inexact arithmetic left behind.
TEST(ScopedFpuMode, LeavesNoPendingFlagForTheCaller) {
  if (!kHasX87) GTEST_SKIP() << "no x87 unit: ScopedFpuMode does nothing here";
  volatile long double three = 3.0L;
  volatile long double result = 0;
  {
    CallerMode caller(0x035F);  // precision exception unmasked
    {
      ScopedFpuMode mode;
      result = 1.0L / three;  // inexact
    }
    result = result + result;  // exact, but would take a pending exception
  }
  EXPECT_GT(result, 0.6L);
}

// Every number function gives the same result in any caller mode, and hands the mode back.
TEST(ScopedFpuMode, NumberFunctionsIgnoreAndKeepTheCallersMode) {
  if (!kHasX87) GTEST_SKIP() << "no x87 unit: ScopedFpuMode does nothing here";
  for (uint16_t word : kCallerWords) {
    SCOPED_TRACE(word);
    CallerMode caller(word);
    EXPECT_EQ(TextToNumber("0.1"), 0.1);
    EXPECT_EQ(TextToNumber("1143506246534187e14"), 1.1435062465341871e+29);
    EXPECT_EQ(TextToNumber("&H20000000000003"), 9007199254740996.0);
    EXPECT_EQ(TextToNumber("1e5000"), 0x1p127);
    EXPECT_EQ(NumberToText(2.0 / 3), " .666666666666667");
    EXPECT_EQ(NumberToText(1.2345678901234651), " 1.23456789012346");
    EXPECT_EQ(HexText(3.5, 2), "04");
    EXPECT_EQ(HexText(-2.5, 0), "FFFFFFFFFFFFFFFE");
    EXPECT_EQ(FormatNumber(2.675, "#.00"), "2.67");
    EXPECT_EQ(FormatNumber(99.995, "#.00"), "100.00");
    EXPECT_EQ(FormatNumber(0.375, "#.00"), "0.38");
    EXPECT_EQ(FormatNumber(1.23456789, "#.00####"), "1.234568");
    EXPECT_EQ(RoundToInteger(2.5), 2);
    EXPECT_EQ(RoundToInteger(-0.6), -1);
    EXPECT_EQ(RoundToInteger(0.5000000000000001), 1);
    EXPECT_EQ(MinOf(1, 2), 1);
    EXPECT_EQ(FpuControlWord(), word);
#if defined(__SSE__)
    EXPECT_EQ(SseControlWord() & ~kMxcsrFlags, 0x1F80u | ((word & 0x0C00u) << 3));
#endif
  }
}

}  // namespace
}  // namespace toolkit
