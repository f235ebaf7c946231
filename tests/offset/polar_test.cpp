// Polar/cartesian conversion: each quadrant and axis, NaN and infinity, and the caller's FPU mode;
// natively and under Wine.
#include "offset/polar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "toolkit/fpu.h"

namespace {

using offset::state;

// Checks two conversions that take no arguments and return nothing: they read and write one shared
// global, offset::state. A test therefore fills all four fields through SetState, makes the call
// and compares the fields afterwards. Because the state outlives a call, a second conversion can
// run straight on the result of the first, which the round-trip checks rely on. The last test also
// swaps the floating-point control words around the calls and puts them back before it checks
// anything.
void SetState(double x, double y, double angle, double distance) {
  state.X = x;
  state.Y = y;
  state.Angle = angle;
  state.Distance = distance;
}

// The tolerance scales with the expected value, so an expected 0 allows no error at all.
void ExpectClose(double expected, double actual, double relative) {
  EXPECT_NEAR(expected, actual, std::fabs(expected) * relative) << "expected " << expected;
}

struct PolarCase {
  double x, y, distance, angle;
};

TEST(PolarFromCartesian, DistanceAndAngleInEachQuadrant) {
  const PolarCase cases[] = {
      {3, 4, 5, 53.13010235},
      {-3, 4, 5, 126.8698976},
      {-3, -4, 5, 233.1301024},
      {3, -4, 5, 306.8698976},
      {1, 0, 1, 0},
      {0, 1, 1, 90},
      {-1, 0, 1, 180},
      {0, -1, 1, 270},
      {0, 0, 0, 0},
      {10, 10, 14.14213562, 45},
      {1.5, -2.5, 2.915475947, 300.9637565},
  };
  for (const PolarCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "X=" << c.x << " Y=" << c.y);
    // No case expects -1 for angle or distance, so a field the conversion failed to write shows
    // up.
    SetState(c.x, c.y, -1, -1);
    offset::PolarFromCartesian();
    ExpectClose(c.distance, state.Distance, 1e-9);
    ExpectClose(c.angle, state.Angle, 1e-9);
    EXPECT_EQ(c.x, state.X);
    EXPECT_EQ(c.y, state.Y);
  }
}

TEST(PolarFromCartesian, AxesAreExact) {
  SetState(-1, 0, 0, 0);
  offset::PolarFromCartesian();
  EXPECT_EQ(180.0, state.Angle);
  SetState(0, -1, 0, 0);
  offset::PolarFromCartesian();
  EXPECT_EQ(270.0, state.Angle);
  // A component negligible against the other rounds the cosine to 1: the angle is 0, not 360.
  SetState(1, -1e-10, 0, 0);
  offset::PolarFromCartesian();
  EXPECT_EQ(0.0, state.Angle);
  // The square of 1e-10 is 1e-20, too small to move a sum that starts at 1.
  EXPECT_EQ(1.0, state.Distance);
  // Runs on the angle 0 and distance 1 just stored, so the tiny negative Y comes back as 0.
  offset::CartesianFromPolar();
  EXPECT_EQ(1.0, state.X);
  EXPECT_EQ(0.0, state.Y);
}

TEST(PolarFromCartesian, NotANumberAndInfinityGiveAngleZero) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  SetState(nan, 1, 5, 5);
  offset::PolarFromCartesian();
  EXPECT_TRUE(std::isnan(state.Distance));
  EXPECT_EQ(0.0, state.Angle);
  SetState(inf, 1, 5, 5);
  offset::PolarFromCartesian();
  EXPECT_EQ(inf, state.Distance);
  EXPECT_EQ(0.0, state.Angle);
}

struct CartesianCase {
  double angle, distance, x, y;
};

// Angles are not brought into one turn first: the stray X at 450 degrees, 1.9e-15, is five times
// the 3.8e-16 per unit of distance at 90. A negative distance flips both signs.
TEST(CartesianFromPolar, ComponentsForAnyAngleAndSignedDistance) {
  // Values near zero are "about" figures: they come from the rounded radians-per-degree constant.
  const CartesianCase cases[] = {
      {0, 1, 1, 0},          {30, 2, 1.732050808, 1.000000000},
      {90, 2, -7.6e-16, 2},  {180, 1, -1, -7.6e-16},
      {270, 1, 1.1e-15, -1}, {90, -2, 7.6e-16, -2},
      {450, 1, -1.9e-15, 1}, {-90, 1, -3.8e-16, -1},
  };
  for (const CartesianCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "Angle=" << c.angle << " Distance=" << c.distance);
    SetState(-1, -1, c.angle, c.distance);
    offset::CartesianFromPolar();
    // Near-zero figures are written with two digits, so they get 5 percent: -7.6e-16 may be off by
    // 3.8e-17. An expected 0 must still match exactly.
    const double tolerance_x = std::fabs(c.x) < 1e-10 ? 0.05 : 1e-9;
    const double tolerance_y = std::fabs(c.y) < 1e-10 ? 0.05 : 1e-9;
    ExpectClose(c.x, state.X, tolerance_x);
    ExpectClose(c.y, state.Y, tolerance_y);
    EXPECT_EQ(c.angle, state.Angle);
    EXPECT_EQ(c.distance, state.Distance);
  }
  SetState(5, 5, 0, 1);
  offset::CartesianFromPolar();
  EXPECT_EQ(1.0, state.X);
  EXPECT_EQ(0.0, state.Y);
}

TEST(Conversion, ThereAndBackLosesTheLastBit) {
  SetState(3, 4, 0, 0);
  offset::PolarFromCartesian();
  EXPECT_EQ(5.0, state.Distance);
  offset::CartesianFromPolar();
  // One step below 3 in double precision, so this pins the exact rounding.
  EXPECT_EQ(2.9999999999999996, state.X);
  EXPECT_EQ(4.0, state.Y);
}

TEST(Conversion, CallerFpuModeIsKeptAndDoesNotChangeResults) {
  if (!toolkit::kHasX87) GTEST_SKIP() << "no x87 unit: there is no caller's mode to keep";
  SetState(1.5, -2.5, 0, 0);
  offset::PolarFromCartesian();
  // Reference results under the caller's own mode, compared bit for bit at the end.
  const double angle = state.Angle;
  offset::CartesianFromPolar();
  const double x = state.X;

  const uint16_t caller = toolkit::FpuControlWord();
  const uint32_t caller_sse = toolkit::SseControlWord();
  // 53-bit precision, rounding down, and with SSE MXCSR rounding down too: a host mode our
  // arithmetic must neither use nor change.
  const uint16_t host = 0x067F;
  const uint32_t host_sse = 0x3F80;
  // Arithmetic sets these sticky exception flags, so they are masked out before the mode is
  // compared.
  const uint32_t sse_flags = 0x3F;
  toolkit::LoadFpuControlWord(host);
  toolkit::LoadSseControlWord(host_sse);
  // The first run overwrote X and Angle; without a reset the second would start from other input.
  SetState(1.5, -2.5, 0, 0);
  offset::PolarFromCartesian();
  const uint16_t after_polar = toolkit::FpuControlWord();
  const uint32_t after_polar_sse = toolkit::SseControlWord() & ~sse_flags;
  offset::CartesianFromPolar();
  const uint16_t after_cartesian = toolkit::FpuControlWord();
  const uint32_t after_cartesian_sse = toolkit::SseControlWord() & ~sse_flags;
  // Restored before the first expectation, so the test framework never runs in the altered mode.
  toolkit::LoadFpuControlWord(caller);
  toolkit::LoadSseControlWord(caller_sse);

  EXPECT_EQ(host, after_polar);
  EXPECT_EQ(host, after_cartesian);
  if (toolkit::kHasSse) {
    EXPECT_EQ(host_sse, after_polar_sse);
    EXPECT_EQ(host_sse, after_cartesian_sse);
  }
  EXPECT_EQ(angle, state.Angle);
  EXPECT_EQ(x, state.X);
}

}  // namespace
