// The offset dialog: four boxes over the offset state; an edited box is taken when it loses the focus.
#include "offset/offset_dialog.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "offset/polar.h"
#include "toolkit/fpu.h"
#include "toolkit/numbers.h"

namespace offset {

namespace {

constexpr std::string_view kShortMask = "#.00";
constexpr std::string_view kFocusMask = "#.00####";
constexpr uint32_t kDialogStyle = 0x80800080;  // popup, border, modal frame: no title bar
constexpr int32_t kWhite = 0xFFFFFF;
// What the run's result slot holds: the end of the dialog stores kEnded, and a window destroyed
// any other way (with its owner, say) leaves the kNotEnded it started with.
constexpr intptr_t kEnded = 0;
constexpr intptr_t kNotEnded = 1;
// Russian for "Angle" and "Distance", held as UTF-16 so they read right under any code page.
constexpr std::u16string_view kAngleLabel = u"\u0423\u0433\u043E\u043B";
constexpr std::u16string_view kDistanceLabel = u"\u0420\u0430\u0441\u0441\u0442\u043E\u044F\u043D\u0438\u0435";

bool IsBox(int32_t id) { return id >= IDC_X && id <= IDC_DISTANCE; }

double& FieldOf(int32_t id) {
  switch (id) {
    case IDC_X:
      return state.X;
    case IDC_Y:
      return state.Y;
    case IDC_ANGLE:
      return state.Angle;
    default:
      return state.Distance;
  }
}

// Our arithmetic runs in our own FPU mode; the host's mode is back before any platform call.
std::u16string BoxText(double value, std::string_view mask) {
  std::string text;
  {
    toolkit::ScopedFpuMode mode;
    text = toolkit::FormatNumber(value, mask);
  }
  return AnsiToUtf16(text);
}

void SetBox(Window dialog, int32_t id, std::string_view mask) {
  SetControlText(dialog, id, BoxText(FieldOf(id), mask));
}

// A comma reads as the decimal point: users whose locale writes "1,5" type it so.
double ReadBox(Window dialog, int32_t id) {
  std::string text = ControlAnsiText(dialog, id);
  std::replace(text.begin(), text.end(), ',', '.');
  toolkit::ScopedFpuMode mode;
  return toolkit::TextToNumber(text);
}

// Takes the value typed into the box at full precision and brings the other form in line.
// A box not edited since it was last set is not read: its text is a rounded form of the stored
// value, and reading it back would move values the user never touched. An infinite reading is
// not taken either; the host could do nothing with it.
void TakeEditedValue(Window dialog, int32_t id) {
  if (!IsControlModified(dialog, id)) return;
  const double value = ReadBox(dialog, id);
  if (std::isinf(value)) return;
  FieldOf(id) = value;
  if (id == IDC_X || id == IDC_Y) {
    PolarFromCartesian();
    SetBox(dialog, IDC_ANGLE, kShortMask);
    SetBox(dialog, IDC_DISTANCE, kShortMask);
  } else {
    CartesianFromPolar();
    SetBox(dialog, IDC_X, kShortMask);
    SetBox(dialog, IDC_Y, kShortMask);
  }
}

// A box that loses the focus goes back to the two-decimal form of its stored value.
void LeaveBox(Window dialog, int32_t id) {
  TakeEditedValue(dialog, id);
  SetBox(dialog, id, kShortMask);
}

// A focused box shows more decimals, all selected so typing replaces the value.
void ShowFocused(Window dialog, int32_t id) {
  SetBox(dialog, id, kFocusMask);
  SelectAllControlText(dialog, id);
}

// Ending keeps what was typed into the box being edited, as leaving the box would.
void TakeFocusedBox(Window dialog) {
  const int32_t id = FocusedControlId(dialog);
  if (IsBox(id)) TakeEditedValue(dialog, id);
}

}  // namespace

int32_t OffsetDialogProc(Window dialog, uint32_t message, uintptr_t wparam, intptr_t /*lparam*/) {
  // Focus and activation notices sent while the dialog closes must not change the offset.
  if (IsDialogEnding(dialog)) return 0;
  switch (message) {
    case ui::kInitDialog: {
      PolarFromCartesian();
      SetBox(dialog, IDC_ANGLE, kShortMask);
      SetBox(dialog, IDC_DISTANCE, kShortMask);
      // The platform may have focused a box while activating the dialog, before we listened.
      const int32_t focused = FocusedControlId(dialog);
      if (IsBox(focused)) ShowFocused(dialog, focused);
      break;
    }
    case ui::kNcActivate:
      if (wparam == 0) {
        TakeFocusedBox(dialog);
        EndDialogWindow(dialog, kEnded);
      }
      break;
    case ui::kSysCommand:
      // The layer ends the dialog after us.
      if ((wparam & 0xFFF0) == ui::kScClose) TakeFocusedBox(dialog);
      break;
    case ui::kCommand: {
      const int32_t id = static_cast<int32_t>(wparam & 0xFFFF);
      const uint16_t code = static_cast<uint16_t>(wparam >> 16);
      if (IsBox(id) && code == ui::kEditKillFocus) {
        LeaveBox(dialog, id);
      } else if (IsBox(id) && code == ui::kEditSetFocus) {
        ShowFocused(dialog, id);
      } else if (id == IDM_ACCEPT) {
        TakeFocusedBox(dialog);
        EndDialogWindow(dialog, kEnded);
      } else if (id == IDM_CLEAR) {
        state.X = 0;
        state.Y = 0;
        EndDialogWindow(dialog, kEnded);
      }
      break;
    }
    default:
      break;
  }
  return 0;
}

int32_t ShowOffsetDialog(Window owner, int32_t x, int32_t y) {
  const AcceleratorEntry entries[] = {
      {ui::kVirtualKey, ui::kKeyReturn, IDM_ACCEPT},
      {ui::kVirtualKey, ui::kKeyEscape, IDM_CLEAR},
  };
  Window dialog = CreateDialogWindow(owner, u"", x, y, 108, 47, kDialogStyle, 0);
  SetWindowColors(dialog, kSystemColor, kWhite);
  AddDialogControl(dialog, IDC_X, ControlKind::kEditBox, BoxText(state.X, kShortMask), 3, 3, 50, 12);
  AddDialogControl(dialog, IDC_Y, ControlKind::kEditBox, BoxText(state.Y, kShortMask), 55, 3, 50, 12);
  AddDialogControl(dialog, IDC_ANGLE, ControlKind::kEditBox, BoxText(state.Angle, kShortMask), 55, 17, 50, 12);
  AddDialogControl(dialog, IDC_DISTANCE, ControlKind::kEditBox, BoxText(state.Distance, kShortMask), 55, 32, 50, 12);
  Window label = AddDialogControl(dialog, IDC_ANGLE_LABEL, ControlKind::kLabel, kAngleLabel, 3, 17, 50, 12);
  SetWindowColors(label, kSystemColor, kWhite);
  label = AddDialogControl(dialog, IDC_DISTANCE_LABEL, ControlKind::kLabel, kDistanceLabel, 3, 32, 50, 10);
  SetWindowColors(label, kSystemColor, kWhite);
  // Without its table Enter and Esc do nothing, but the dialog still ends by deactivation.
  AttachAccelerators(dialog, entries, 2);
  // A dialog never made counts as ended: the host gets its offset back as it gave it.
  intptr_t result = dialog ? kNotEnded : kEnded;
  RunModalDialog(dialog, OffsetDialogProc, &result);
  return result == kEnded ? 0 : 1;
}

}  // namespace offset
