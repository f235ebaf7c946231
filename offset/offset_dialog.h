// The offset dialog: X/Y and angle/distance boxes kept in step, ended by Enter, Esc or deactivation.
#pragma once

#include <cstdint>

#include "offset/dialog_layer.h"

namespace offset {

constexpr int32_t IDC_X = 1001;
constexpr int32_t IDC_Y = 1002;
constexpr int32_t IDC_ANGLE = 1003;
constexpr int32_t IDC_DISTANCE = 1004;
constexpr int32_t IDC_ANGLE_LABEL = 1005;
constexpr int32_t IDC_DISTANCE_LABEL = 1006;
constexpr uint16_t IDM_ACCEPT = 1101;
constexpr uint16_t IDM_CLEAR = 1102;

// Runs the dialog at (x, y) dialog units of the owner's client area (of the screen without owner).
// Returns 0 when the dialog was ended or never made, non-zero when its window was destroyed otherwise.
int32_t ShowOffsetDialog(Window owner, int32_t x, int32_t y);

// The event handler of the dialog; always 0, so the default dialog handling follows.
int32_t OffsetDialogProc(Window dialog, uint32_t message, uintptr_t wparam, intptr_t lparam);

}  // namespace offset
