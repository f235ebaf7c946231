// The library's one export: asks the user for an offset in a dialog opened at the mouse pointer.
#include <cstdint>
#include <cstring>

#include "offset/dialog_layer.h"
#include "offset/offset_dialog.h"
#include "offset/polar.h"
#include "toolkit/fpu.h"

// The hosts' header declares what is defined here; offset-x86.def and offset-x64.def export it.
#define OFFSET_API
#include "offset/offset.h"

namespace {

// Gives the caller back the modes it had, whatever ran in between: the x87 control word, and on
// x64, where doubles are computed in SSE, MXCSR too (both are the caller's to keep in its ABI).
// The x87 flags are cleared first: the caller's word may unmask an exception that code run under
// another word (the platform's, inside the dialog) left flagged, and the caller's next x87
// instruction would trap. Nothing of the caller's is lost: its flags went at our first ScopedFpuMode.
class CallerFpuMode {
 public:
  CallerFpuMode() : saved_(toolkit::FpuControlWord()), saved_sse_(toolkit::SseControlWord()) {}
  ~CallerFpuMode() {
    toolkit::ClearFpuExceptionFlags();
    toolkit::LoadFpuControlWord(saved_);
    toolkit::LoadSseControlWord(saved_sse_);
  }
  CallerFpuMode(const CallerFpuMode&) = delete;
  CallerFpuMode& operator=(const CallerFpuMode&) = delete;

 private:
  uint16_t saved_;
  uint32_t saved_sse_;
};

// Copies without loading into the FPU, which would quiet a signalling NaN.
void CopyBits(double* to, const double* from) { std::memcpy(to, from, sizeof(double)); }

}  // namespace

// The contract is offset.h's. Returns 1 when the dialog ended (or was never made) and the offset
// written back is a non-zero one (neither value NaN, not both zero), else 0.
extern "C" uint32_t __stdcall GetUserOffsetXY(offset::Window window, double* x, double* y) {
  using namespace offset;
  CallerFpuMode caller_mode;
  CopyBits(&state.X, x);
  CopyBits(&state.Y, y);

  // A hidden throwaway dialog converts with the dialog font, the same as the offset dialog's.
  Point point = CursorPosition();
  Window measure = CreateDialogWindow(nullptr, u"", kOmitted, kOmitted, 0, 0, 0, 0);
  ScreenToClientPoint(window, point);
  const Point units = DialogPixelsToUnits(measure, point.x, point.y);
  EndDialogWindow(measure, 0);

  const int32_t shown = ShowOffsetDialog(window, units.x, units.y);
  CopyBits(x, &state.X);
  CopyBits(y, &state.Y);
  if (shown != 0) return 0;
  return IsNonZeroOffset() ? 1 : 0;
}
