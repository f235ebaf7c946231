// The offset state in its two forms, cartesian and polar, and the conversions between them.
#pragma once

namespace offset {

// One offset per loaded library; the dialog edits it and the export fills and reads it. Unlike
// other structs' members its fields are capitalised: they bear the offset's own names, X, Y,
// Angle and Distance, which the rules of the dialog and of the export are written with.
struct OffsetState {
  double X = 0;
  double Y = 0;
  double Angle = 0;     // degrees from +X towards +Y; [0, 360) after PolarFromCartesian
  double Distance = 0;  // >= 0 after PolarFromCartesian
};

// Process-wide and unlocked: calls of the export must not overlap.
extern OffsetState state;

// Reads X and Y, writes Distance and Angle.
void PolarFromCartesian();
// Reads Angle and Distance, writes X and Y.
void CartesianFromPolar();

// Whether X and Y are an offset a host can move by: neither is NaN and they are not both zero.
// Each component counts on its own: (3, -3) is one, (0, -0) and (1, NaN) are not.
bool IsNonZeroOffset();

}  // namespace offset
