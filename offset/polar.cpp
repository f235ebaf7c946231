// Polar and cartesian conversion in x87 extended precision, each stored value rounded to double.
#include "offset/polar.h"

#include <cmath>

#include "toolkit/fpu.h"

namespace offset {

OffsetState state;

namespace {

// Fixed decimal constants, not a library's pi, so every build gives the same bits.
constexpr long double kPi = 3.141592653589793L;
constexpr long double kDegreesPerRadian = 57.29577951308232L;
constexpr long double kRadiansPerDegree = 0.0174532925199433L;

}  // namespace

void PolarFromCartesian() {
  toolkit::ScopedFpuMode mode;
  const long double x = state.X;
  const long double y = state.Y;
  state.Distance = static_cast<double>(std::sqrt(x * x + y * y));

  // The base angle is a double: it is rounded each time it is stored.
  double a = 0;
  const double d = state.Distance;
  if (d != 0 && d == d) {
    const double c = static_cast<double>(x / d);
    if (!(c < 1)) {
      a = 0;
    } else if (!(c > -1)) {
      a = static_cast<double>(kPi);
    } else {
      const long double lc = c;
      a = static_cast<double>(kPi / 2 - std::atan(lc / std::sqrt(1 - lc * lc)));
    }
    if (state.Y < 0) a = -a;
    if (a < 0) a = static_cast<double>(a + kPi * 2);
  }
  state.Angle = static_cast<double>(a * kDegreesPerRadian);
}

void CartesianFromPolar() {
  toolkit::ScopedFpuMode mode;
  const long double r = state.Angle * kRadiansPerDegree;
  const long double distance = state.Distance;
  state.X = static_cast<double>(std::cos(r) * distance);
  state.Y = static_cast<double>(std::sin(r) * distance);
}

bool IsNonZeroOffset() {
  // In our mode: a signalling NaN raises the invalid exception as it is loaded, masked here.
  toolkit::ScopedFpuMode mode;
  const double x = state.X;
  const double y = state.Y;
  return x == x && y == y && (x != 0 || y != 0);
}

}  // namespace offset
