// Thin layer over the Windows dialog services: in-memory dialogs, controls, colours, modal run.
// dialog_layer_windows.cpp is the real one; the handler's native tests link a fake in its place,
// so nothing here names a platform type.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace offset {

// A window handle as the platform gives it; null means none.
using Window = void*;

// The handler has the shape of a dialog procedure; 0 lets the default dialog handling follow.
using DialogHandler = int32_t (*)(Window dialog, uint32_t message, uintptr_t wparam, intptr_t lparam);

// The few platform message and key values the offset dialog reacts to.
namespace ui {
constexpr uint32_t kInitDialog = 0x0110;
constexpr uint32_t kCommand = 0x0111;
constexpr uint32_t kSysCommand = 0x0112;
constexpr uint32_t kNcActivate = 0x0086;
constexpr uint32_t kScClose = 0xF060;
constexpr uint16_t kEditSetFocus = 0x0100;
constexpr uint16_t kEditKillFocus = 0x0200;
constexpr uint16_t kKeyReturn = 0x0D;
constexpr uint16_t kKeyEscape = 0x1B;
constexpr uint8_t kVirtualKey = 0x01;
}  // namespace ui

// An x or y of this value asks for a centred dialog.
constexpr int32_t kOmitted = INT32_MIN;

enum class ControlKind { kEditBox, kLabel };

// Laid out as the platform's accelerator entry.
struct AcceleratorEntry {
  uint8_t flags;
  uint16_t key;
  uint16_t command;
};

struct Point {
  int32_t x = 0;
  int32_t y = 0;
};

// Geometry in dialog units of the dialog font. Returns null when the dialog cannot be made.
Window CreateDialogWindow(Window owner, std::u16string_view caption, int32_t x, int32_t y, int32_t width,
                          int32_t height, uint32_t style, uint32_t extended_style);
// Returns the new control, or null.
Window AddDialogControl(Window dialog, int32_t id, ControlKind kind, std::u16string_view text, int32_t x, int32_t y,
                        int32_t width, int32_t height);
// A colour of SetWindowColors that stands for the system's own colour of that part.
constexpr int32_t kSystemColor = -1;

// kSystemColor is the system default; otherwise only the low 24 bits (RGB) count.
// Example: SetWindowColors(label, kSystemColor, 0xFFFFFF) paints a label's text as the system does on white.
void SetWindowColors(Window window, int32_t text_color, int32_t background_color);
// Returns the table handle, or 0 when the window is not one of our dialogs.
intptr_t AttachAccelerators(Window dialog, const AcceleratorEntry* entries, int32_t count);
// Runs until the dialog window is gone; the end of the dialog stores its result in *result_slot.
void RunModalDialog(Window dialog, DialogHandler handler, intptr_t* result_slot);
// Ending a dialog that is already ending does nothing.
void EndDialogWindow(Window dialog, intptr_t result);
bool IsDialogEnding(Window dialog);
Point DialogPixelsToUnits(Window dialog, int32_t x, int32_t y);

// Pointer position in screen pixels; (0, 0) stays when it cannot be read.
Point CursorPosition();
// Leaves the point unchanged when the window is null or not a window.
void ScreenToClientPoint(Window window, Point& point);

// Control texts: ANSI code page on our side, UTF-16 towards the platform.
std::u16string AnsiToUtf16(std::string_view text);
void SetControlText(Window dialog, int32_t id, std::u16string_view text);
std::string ControlAnsiText(Window dialog, int32_t id);
// Whether the edit box was changed since its text was last set.
bool IsControlModified(Window dialog, int32_t id);
// Selects the box's whole text, however long, so that typing replaces it.
void SelectAllControlText(Window dialog, int32_t id);
// The id of the dialog's control that has the keyboard focus, or 0.
int32_t FocusedControlId(Window dialog);

}  // namespace offset
