// Test host for offset.dll: loads it, calls GetUserOffsetXY and drives the real dialog with key input.
// Usage: offset_dialog_host SCENARIO [DPI]; prints one "ok"/"FAIL" line per check, exits 0 when all pass.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <thread>

#include "offset/offset.h"
#include "toolkit/fpu.h"

namespace {

// The driver finds the dialog's controls by these ids through GetDlgItem. BoxName has words for
// the four boxes alone, so a label's id would print as "?".
constexpr int kIdX = 1001;
constexpr int kIdY = 1002;
constexpr int kIdAngle = 1003;
constexpr int kIdDistance = 1004;
constexpr int kIdAngleLabel = 1005;
constexpr int kIdDistanceLabel = 1006;
// 53-bit precision, rounding down, exceptions masked: a mode the library must not disturb; on
// x64 MXCSR rounding down too (the library's arithmetic sets 0x1F80).
constexpr uint16_t kHostMode = 0x067F;
// This is 0x1F80, all six exceptions masked, plus 0x2000, which selects rounding down. The flag
// bits are zero here, so InHostMode can compare for equality once it has masked them out of the
// live register.
constexpr uint32_t kHostSseMode = 0x3F80;
// MXCSR's sticky exception flags, which any arithmetic may set.
constexpr uint32_t kSseFlags = 0x3F;
// The driver thread posts both messages to the host window. HostProc then handles them on the host
// thread, from inside the dialog's own message loop.
constexpr UINT kAskQuit = WM_APP;
constexpr UINT kProbe = WM_APP + 1;
constexpr DWORD kWaitMs = 8000;

// The thread whose dialog the driver works: this one, or the demo's.
DWORD dialog_thread = 0;
// main sets the window and the entry point before a scenario starts a driver thread, so both
// threads read them without a lock.
HWND host = nullptr;
GetUserOffsetXYFn get_offset = nullptr;
// Check runs on the host thread and on the driver thread, so this guards the two plain counters as
// well as the output.
std::mutex report_lock;
int passed = 0;
int failed = 0;
// True only around the export call in Run. HostProc also gets messages at other times, when this
// program's own FPU mode is loaded, and those must not count as a wrong mode.
std::atomic<bool> in_call{false};
// Run zeroes this count and probes_seen before each call, so what they hold belongs to the latest
// call.
std::atomic<int> wrong_mode_seen{0};
std::atomic<int> probes_seen{0};
// Nothing clears this flag: a process runs one scenario, and only QuitSurvives posts kAskQuit.
std::atomic<bool> quit_asked{false};

void Check(bool ok, const std::string& what) {
  std::lock_guard<std::mutex> lock(report_lock);
  std::printf("%s - %s\n", ok ? "ok" : "FAIL", what.c_str());
  // Run may end the process with std::_Exit, which need not flush stdio, so each line goes out at
  // once.
  std::fflush(stdout);
  ++(ok ? passed : failed);
}

// By reference: loading a double into the FPU would quiet a signalling NaN.
uint64_t Bits(const double& value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}
// Returning by value may pass through the FPU on 32-bit x86 and quiet a signalling NaN. ExpectBits
// therefore uses this for its messages alone, and NotAWindow copies its signalling pattern
// straight into the field.
double FromBits(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Seventeen significant digits tell any two different finite doubles apart: 0.1 + 0.2 prints as
// 0.30000000000000004, not as 0.3.
std::string Show(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The sticky flags are left out because ordinary arithmetic sets them: 0x3FA0, with the inexact
// flag up, still counts as 0x3F80. Where there is no SSE, the x87 control word alone decides.
bool InHostMode() {
  return toolkit::FpuControlWord() == kHostMode &&
         (!toolkit::kHasSse || (toolkit::SseControlWord() & ~kSseFlags) == kHostSseMode);
}

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Host code that runs inside the dialog's loop must see the host's own FPU mode.
  if (in_call && !InHostMode()) ++wrong_mode_seen;
  // The count tells the driver that the dialog's loop does dispatch messages to the host window.
  if (message == kProbe) {
    ++probes_seen;
    return 0;
  }
  // PostQuitMessage acts on the calling thread, here the one inside the dialog's loop. The flag is
  // raised after it, so a driver that sees the flag knows the quit is already pending.
  // QuitSurvives looks for the same 7.
  if (message == kAskQuit) {
    PostQuitMessage(7);
    quit_asked = true;
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// Serves the driver thread's own windows while it waits for the host thread.
bool WaitFor(const std::function<bool()>& done, DWORD ms = kWaitMs) {
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it is
  // 0x20, 32 ms.
  const DWORD start = GetTickCount();
  for (;;) {
    // The condition is tested before the clock, so it gets at least one try, and a last one after
    // the final sleep. Some callers pass a lambda that also stores what it found.
    if (done()) return true;
    if (GetTickCount() - start > ms) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    // Sleeps at most 10 ms and wakes sooner for a message. A change on another thread wakes
    // nothing, so it is noticed by this polling.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// "#32770" is the window class of system dialogs. A longer class name is cut to 15 characters and
// so cannot match by accident. Returning FALSE stops the enumeration at the first hit.
BOOL CALLBACK FindVisibleDialog(HWND window, LPARAM out) {
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  if (IsWindowVisible(window) && std::wcscmp(name, L"#32770") == 0) {
    *reinterpret_cast<HWND*>(out) = window;
    return FALSE;
  }
  return TRUE;
}

// Looks at the windows of dialog_thread, which may belong to another process, as in Demo. The
// result is null while no dialog is visible.
HWND VisibleDialog() {
  HWND found = nullptr;
  EnumThreadWindows(dialog_thread, FindVisibleDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

// SendMessageW returns once the dialog's thread has handled the message, and the system carries
// WM_GETTEXT's buffer across processes. Text beyond 255 characters is cut; a missing control
// leaves the zeroed buffer, hence an empty string.
std::wstring WideText(HWND dialog, int id) {
  wchar_t text[256] = {};
  SendMessageW(GetDlgItem(dialog, id), WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
  return text;
}

// Characters outside ASCII become "?", which is enough for the boxes. The Russian labels are
// compared through WideText instead.
std::string Text(HWND dialog, int id) {
  std::string text;
  for (wchar_t c : WideText(dialog, id)) text += c < 128 ? static_cast<char>(c) : '?';
  return text;
}

const char* BoxName(int id) {
  switch (id) {
    case kIdX:
      return "X";
    case kIdY:
      return "Y";
    case kIdAngle:
      return "angle";
    case kIdDistance:
      return "distance";
    default:
      return "?";
  }
}

// Keys take effect some time after they are sent, so the box is polled until it agrees or the wait
// runs out. The text is read afresh for the message, so a failure shows what the box held at the
// end.
void ExpectText(HWND dialog, int id, const std::string& want) {
  const bool ok = WaitFor([&] { return Text(dialog, id) == want; });
  Check(ok, std::string(BoxName(id)) + " box shows '" + want + "' (has '" + Text(dialog, id) + "')");
}

// GetFocus would report the calling thread's own focus, so the dialog's thread is asked instead.
// The result is 0 when nothing there has the focus, and no box has that id.
int FocusedId() {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(dialog_thread, &info) || !info.hwndFocus) return 0;
  return GetDlgCtrlID(info.hwndFocus);
}

void ExpectFocus(int id) {
  const bool ok = WaitFor([&] { return FocusedId() == id; });
  Check(ok, std::string("focus in the ") + BoxName(id) + " box (has id " + std::to_string(FocusedId()) + ")");
}

// The box shows its six-decimal form with the whole text selected.
void ExpectFocusedForm(HWND dialog, int id, const std::string& want) {
  ExpectFocus(id);
  ExpectText(dialog, id, want);
  // EM_GETSEL packs the start of the selection into the low word and its end into the high word:
  // "1.234568" selected whole gives 0 and 8.
  const DWORD selection = static_cast<DWORD>(SendMessageW(GetDlgItem(dialog, id), EM_GETSEL, 0, 0));
  Check(LOWORD(selection) == 0 && HIWORD(selection) == want.size(),
        std::string(BoxName(id)) + " box text all selected (" + std::to_string(LOWORD(selection)) + ".." +
            std::to_string(HIWORD(selection)) + ")");
}

// Holds at most 8 events; a longer list would overrun the array. One SendInput call keeps the
// sequence together, with no other input in between. The keys go to whatever window is in the
// foreground, so callers first make sure that it is the dialog.
void SendKeys(std::initializer_list<std::pair<WORD, bool>> keys) {
  INPUT inputs[8] = {};
  UINT count = 0;
  for (const auto& [key, down] : keys) {
    inputs[count].type = INPUT_KEYBOARD;
    inputs[count].ki.wVk = key;
    inputs[count].ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    ++count;
  }
  SendInput(count, inputs, sizeof(INPUT));
}

void Tap(WORD key) { SendKeys({{key, true}, {key, false}}); }

// Virtual key codes of digits and letters equal their ASCII codes, in upper case for letters. No
// Shift is sent, so "e" in "1e400" arrives in lower case. Whatever is not listed, capitals
// included, turns into the minus key.
WORD KeyFor(char c) {
  if (c >= '0' && c <= '9') return static_cast<WORD>(c);
  if (c >= 'a' && c <= 'z') return static_cast<WORD>(c - 'a' + 'A');
  if (c == ',') return VK_OEM_COMMA;
  if (c == '.') return VK_OEM_PERIOD;
  return VK_OEM_MINUS;
}

// Types into the focused box, which replaces its selected text, and waits until the box shows it.
void TypeInto(HWND dialog, int id, const std::string& text) {
  // The keys land in whichever control has the focus, so typing waits until this box has it.
  ExpectFocus(id);
  for (char c : text) Tap(KeyFor(c));
  ExpectText(dialog, id, text);
}

void TabTo(int next) {
  Tap(VK_TAB);
  ExpectFocus(next);
}

// One call of the export. x and y go in by address, so after Run they hold what the library wrote
// back, not the starting values.
struct Call {
  HWND window;
  double x;
  double y;
  POINT cursor{400, 300};
  bool expect_dialog = true;
  // Neither 0 nor 1, the two results the checks expect, so a value that was never replaced fails
  // them.
  uint32_t result = 99;
  // Written by the driver while the dialog is up and read by ExpectModalToHost after Run has
  // joined that thread.
  bool host_was_disabled = false;
};

// Calls the export on this thread while `drive` works the dialog from a second thread.
void Run(Call& call, const std::function<void(HWND)>& drive) {
  // The pointer has to be in place before the call, because the dialog opens where it is.
  SetCursorPos(call.cursor.x, call.cursor.y);
  std::atomic<bool> returned{false};
  // The export does not return while its dialog is open, so this thread is held inside the call
  // and the keys must come from another one.
  std::thread driver([&] {
    HWND dialog = nullptr;
    // Ends as soon as the call returns or a dialog shows. The returned flag is tested first, so a
    // call that shows no dialog does not cost the full wait.
    WaitFor([&] { return returned || (dialog = VisibleDialog()) != nullptr; });
    if (!call.expect_dialog) {
      Check(dialog == nullptr, "no dialog is shown");
      // An unexpected dialog must still be closed, or the call would not return and the join below
      // would wait with it.
      if (dialog) Tap(VK_ESCAPE);
      return;
    }
    if (!dialog) {
      Check(false, "the dialog appears");
      // The host thread is still inside the call and cannot be woken from here, so the process
      // ends at once with code 2 instead of hanging.
      if (!returned) std::_Exit(2);
      return;
    }
    // SendInput reaches the foreground window, so no key is sent until that is the dialog.
    Check(WaitFor([&] { return GetForegroundWindow() == dialog; }), "the dialog is the active window");
    call.host_was_disabled = !IsWindowEnabled(host);
    // Gives HostProc a message to handle during the call, so that its check of the FPU mode has
    // something to look at.
    PostMessageW(host, kProbe, 0, 0);
    WaitFor([&] { return probes_seen > 0; });
    drive(dialog);
    // The scenario's drive function has to end the dialog itself, with a key or otherwise. If the
    // call is still running after the wait, the join could not finish.
    if (!WaitFor([&] { return returned.load(); })) {
      Check(false, "the dialog ends");
      std::_Exit(2);
    }
  });

  const uint16_t own_mode = toolkit::FpuControlWord();
  const uint32_t own_sse_mode = toolkit::SseControlWord();
  probes_seen = 0;
  wrong_mode_seen = 0;
  // The host's mode is loaded as late as possible and read back straight after the call, before
  // other code can change it. This thread's own mode returns before the checks format any text.
  // Both registers belong to the thread, so the driver keeps its normal rounding throughout.
  toolkit::LoadFpuControlWord(kHostMode);
  toolkit::LoadSseControlWord(kHostSseMode);
  in_call = true;
  call.result = get_offset(call.window, &call.x, &call.y);
  in_call = false;
  const bool mode_kept = InHostMode();
  toolkit::LoadFpuControlWord(own_mode);
  toolkit::LoadSseControlWord(own_sse_mode);
  returned = true;
  driver.join();
  Check(mode_kept, toolkit::kHasSse ? "host FPU control word and MXCSR unchanged after the call"
                                    : "host FPU control word unchanged after the call");
  Check(wrong_mode_seen == 0, "host window procedure saw its own FPU mode during the call");
}

// Comparing bits tells -0.0 from 0 and lets a NaN equal itself, neither of which == would do.
void ExpectBits(const Call& call, uint64_t x, uint64_t y, uint32_t result) {
  Check(Bits(call.x) == x, "X written back as " + Show(FromBits(x)) + " (got " + Show(call.x) + ")");
  Check(Bits(call.y) == y, "Y written back as " + Show(FromBits(y)) + " (got " + Show(call.y) + ")");
  Check(call.result == result, "result " + std::to_string(result) + " (got " + std::to_string(call.result) + ")");
}

// Takes the doubles by value, so a signalling NaN must go to ExpectBits as an integer pattern
// instead.
void ExpectResult(const Call& call, double x, double y, uint32_t result) { ExpectBits(call, Bits(x), Bits(y), result); }

void ExpectModalToHost(const Call& call) {
  Check(call.host_was_disabled, "host window disabled while the dialog runs");
  Check(IsWindowEnabled(host) != FALSE, "host window enabled after the dialog");
}

// One dialog unit in pixels, rounded up, on each axis: how far rounding may put the dialog off the pointer.
POINT DialogUnitPixels(HWND dialog) {
  // A unit that maps to 2 pixels gives a slack of 3. One that maps to 0 counts as 1 and gives 2.
  RECT unit{0, 0, 1, 1};
  MapDialogRect(dialog, &unit);
  return POINT{std::max<LONG>(unit.right, 1) + 1, std::max<LONG>(unit.bottom, 1) + 1};
}

RECT WorkArea(POINT at) {
  // The nearest monitor is taken, so a pointer outside every screen still gets an area. rcWork
  // leaves out the taskbar.
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &info);
  return info.rcWork;
}

// Wherever the pointer is, the whole dialog is inside the work area; on each axis where a dialog
// with its client corner at the pointer would fit, it is there.
void ExpectPlaced(HWND dialog, POINT cursor) {
  const RECT work = WorkArea(cursor);
  RECT frame;
  GetWindowRect(dialog, &frame);
  // The corner of the client area in screen coordinates; its distance from the frame's corner is
  // the width of the border.
  POINT corner{0, 0};
  ClientToScreen(dialog, &corner);
  const POINT slack = DialogUnitPixels(dialog);
  const std::string where = "pointer " + std::to_string(cursor.x) + "," + std::to_string(cursor.y) + ": frame " +
                            std::to_string(frame.left) + "," + std::to_string(frame.top) + ".." +
                            std::to_string(frame.right) + "," + std::to_string(frame.bottom) + ", work area " +
                            std::to_string(work.right) + "x" + std::to_string(work.bottom);
  Check(frame.left >= work.left && frame.top >= work.top && frame.right <= work.right && frame.bottom <= work.bottom,
        "dialog inside the work area (" + where + ")");
  // With the pointer at 400, a border of 3, a slack of 3, a frame 200 wide and a work area from 0
  // to 1024, the span 394 to 600 fits, so the corner must lie within 397 to 403. With the pointer
  // at 1023 the right end would be 1223, and only the containment check above applies across.
  const bool fits_x = cursor.x - (corner.x - frame.left) - slack.x >= work.left &&
                      cursor.x - (corner.x - frame.left) + (frame.right - frame.left) + slack.x <= work.right;
  const bool fits_y = cursor.y - (corner.y - frame.top) - slack.y >= work.top &&
                      cursor.y - (corner.y - frame.top) + (frame.bottom - frame.top) + slack.y <= work.bottom;
  if (fits_x) Check(std::abs(corner.x - cursor.x) <= slack.x, "dialog at the pointer across (" + where + ")");
  if (fits_y) Check(std::abs(corner.y - cursor.y) <= slack.y, "dialog at the pointer down (" + where + ")");
}

// --- Scenarios ------------------------------------------------------------------------------------

void OpenAndEnter() {
  Call call{host, 3, 4};
  Run(call, [](HWND dialog) {
    // X has the focus and still shows "3.00": the form with up to six decimals keeps at least two.
    ExpectText(dialog, kIdX, "3.00");
    ExpectText(dialog, kIdY, "4.00");
    ExpectText(dialog, kIdAngle, "53.13");
    ExpectText(dialog, kIdDistance, "5.00");
    Check(WideText(dialog, kIdAngleLabel) == L"\u0423\u0433\u043E\u043B", "angle label reads as Russian text");
    Check(WideText(dialog, kIdDistanceLabel) == L"\u0420\u0430\u0441\u0441\u0442\u043E\u044F\u043D\u0438\u0435",
          "distance label reads as Russian text");
    Check(GetWindow(dialog, GW_OWNER) == host, "dialog owned by the host window");
    // WS_CAPTION is two style bits, one of them WS_BORDER, so the whole mask is compared and a
    // plain border passes.
    Check((GetWindowLongW(dialog, GWL_STYLE) & WS_CAPTION) != WS_CAPTION, "dialog has no title bar");
    Tap(VK_RETURN);
  });
  ExpectResult(call, 3, 4, 1);
  ExpectModalToHost(call);
}

void FocusShowsSixDecimals() {
  Call call{host, 1.23456789, 0.1234567};
  Run(call, [](HWND dialog) {
    // The platform focuses the first box as the dialog activates.
    ExpectFocusedForm(dialog, kIdX, "1.234568");
    ExpectText(dialog, kIdY, "0.12");
    Tap(VK_TAB);
    ExpectFocusedForm(dialog, kIdY, "0.123457");
    ExpectText(dialog, kIdX, "1.23");
    Tap(VK_ESCAPE);
  });
  ExpectResult(call, 0, 0, 0);
}

// Follows one offset through all four boxes. (6, 4) has angle 33.69 and distance 7.21; (6, 8) has
// 53.130102 and 10. Angle 90 keeps the distance, giving Y = 10, and distance 2 then keeps the
// angle, giving Y = 2. X ends as a tiny negative remainder, shown as "-0.00".
void TabCommitsAndRecomputes() {
  Call call{host, 3, 4};
  Run(call, [](HWND dialog) {
    TypeInto(dialog, kIdX, "6");
    TabTo(kIdY);
    ExpectText(dialog, kIdX, "6.00");
    ExpectText(dialog, kIdAngle, "33.69");
    ExpectText(dialog, kIdDistance, "7.21");
    TypeInto(dialog, kIdY, "8");
    TabTo(kIdAngle);
    ExpectText(dialog, kIdAngle, "53.130102");
    ExpectText(dialog, kIdDistance, "10.00");
    TypeInto(dialog, kIdAngle, "90");
    TabTo(kIdDistance);
    ExpectText(dialog, kIdX, "-0.00");
    ExpectText(dialog, kIdY, "10.00");
    TypeInto(dialog, kIdDistance, "2");
    TabTo(kIdX);
    ExpectText(dialog, kIdDistance, "2.00");
    ExpectText(dialog, kIdY, "2.00");
    ExpectText(dialog, kIdX, "-0.00");
    Tap(VK_RETURN);
  });
  // A negative zero would fail here, since -0.0 < 0 is false: X must be a real remainder of the
  // trigonometry.
  Check(call.x < 0 && call.x > -1e-15, "X is a tiny negative number (got " + Show(call.x) + ")");
  Check(call.y == 2, "Y is 2 (got " + Show(call.y) + ")");
  Check(call.result == 1, "result 1");
}

// Boxes tabbed through without typing give every value back bit for bit.
void UntouchedBoxesKeepBits() {
  // The focused box shows X as 1.234568, so a value read back from the text would differ from the
  // original, and the bit comparison would show it.
  Call call{host, 1.23456789, 4};
  Run(call, [](HWND dialog) {
    ExpectFocus(kIdX);
    for (int id : {kIdY, kIdAngle, kIdDistance, kIdX}) TabTo(id);
    ExpectText(dialog, kIdY, "4.00");
    Tap(VK_RETURN);
  });
  ExpectResult(call, 1.23456789, 4, 1);

  // An angle and a distance typed, then Enter, once straight away and once after a Tab round.
  Call typed{host, 0, 0};
  Call tabbed{host, 0, 0};
  for (Call* call : {&typed, &tabbed}) {
    const bool round = call == &tabbed;
    Run(*call, [round](HWND dialog) {
      ExpectFocus(kIdX);
      // The angle is typed while the distance is still 0, where X and Y cannot carry it. The
      // dialog must remember the 30 until the 10 arrives, or the result would not be 8.66 and 5.
      TabTo(kIdY);
      TabTo(kIdAngle);
      TypeInto(dialog, kIdAngle, "30");
      TabTo(kIdDistance);
      TypeInto(dialog, kIdDistance, "10");
      if (round) {
        for (int id : {kIdX, kIdY, kIdAngle, kIdDistance}) TabTo(id);
      }
      Tap(VK_RETURN);
    });
  }
  Check(std::fabs(typed.x - 8.660254037844386) < 1e-9 && std::fabs(typed.y - 5) < 1e-9,
        "angle 30, distance 10 gives " + Show(typed.x) + ", " + Show(typed.y));
  // X is shown rounded to six decimals during the extra round, so equality with the untabbed
  // result shows that the shown text did not replace the value.
  ExpectResult(tabbed, typed.x, typed.y, 1);
}

// From (3, 4), a distance of 0, the boxes tabbed through, then a distance of 10: the direction held.
void DirectionOutlivesZeroDistance() {
  Call call{host, 3, 4};
  Run(call, [](HWND dialog) {
    ExpectFocus(kIdX);
    for (int id : {kIdY, kIdAngle, kIdDistance}) TabTo(id);
    TypeInto(dialog, kIdDistance, "0");
    for (int id : {kIdX, kIdY, kIdAngle, kIdDistance}) TabTo(id);
    // X and Y are both zero by now, so the angle shown comes from the direction kept from (3, 4).
    ExpectText(dialog, kIdAngle, "53.13");
    TypeInto(dialog, kIdDistance, "10");
    TabTo(kIdX);
    ExpectText(dialog, kIdY, "8.00");
    ExpectText(dialog, kIdDistance, "10.00");
    Tap(VK_RETURN);
  });
  // Both values are computed again from the angle and the distance, so they are held to a
  // tolerance and not to exact bits.
  Check(std::fabs(call.x - 6) < 1e-9 && std::fabs(call.y - 8) < 1e-9,
        "X and Y are 6 and 8 (got " + Show(call.x) + ", " + Show(call.y) + ")");
  Check(call.result == 1, "result 1");
}

// A decimal comma reads as the point; text without a number reads 0.
void CommaAndLetters() {
  Call call{host, 3, 4};
  Run(call, [](HWND dialog) {
    TypeInto(dialog, kIdX, "1,5");
    TabTo(kIdY);
    ExpectText(dialog, kIdX, "1.50");
    TypeInto(dialog, kIdY, "abc");
    TabTo(kIdAngle);
    ExpectText(dialog, kIdY, "0.00");
    ExpectText(dialog, kIdAngle, "0.00");
    ExpectText(dialog, kIdDistance, "1.50");
    // The focus is in the angle box, so three tabs lead round to Y. The value typed there is then
    // taken by Enter, without leaving the box.
    for (int id : {kIdDistance, kIdX, kIdY}) TabTo(id);
    TypeInto(dialog, kIdY, "-0,25");
    Tap(VK_RETURN);
  });
  ExpectResult(call, 1.5, -0.25, 1);
}

// 1e400 reads as infinity, which is not taken: the box shows its value again.
void InfiniteNotTaken() {
  Call call{host, 3, 4};
  Run(call, [](HWND dialog) {
    // The largest double is about 1.8e308. This one is refused on Tab and the negative one below
    // on Enter, so both ways of taking a value are covered.
    TypeInto(dialog, kIdX, "1e400");
    TabTo(kIdY);
    ExpectText(dialog, kIdX, "3.00");
    ExpectText(dialog, kIdDistance, "5.00");
    TypeInto(dialog, kIdY, "-1e400");
    Tap(VK_RETURN);
  });
  ExpectResult(call, 3, 4, 1);
}

// A value longer than a hundred characters is selected whole, so the digit typed replaces it.
void LongValueReplaced() {
  // Written out, 1e120 has 121 digits before the decimal point.
  Call call{host, 3, 1e120};
  Run(call, [](HWND dialog) {
    ExpectFocus(kIdX);
    Tap(VK_TAB);
    ExpectFocus(kIdY);
    const int length = GetWindowTextLengthW(GetDlgItem(dialog, kIdY));
    const DWORD selection = static_cast<DWORD>(SendMessageW(GetDlgItem(dialog, kIdY), EM_GETSEL, 0, 0));
    Check(length > 100 && LOWORD(selection) == 0 && HIWORD(selection) == length,
          "Y box's " + std::to_string(length) + " characters all selected (" + std::to_string(LOWORD(selection)) +
              ".." + std::to_string(HIWORD(selection)) + ")");
    TypeInto(dialog, kIdY, "5");
    Tap(VK_RETURN);
  });
  ExpectResult(call, 3, 5, 1);
}

// The focus never leaves the box, so Enter itself has to take the text that is being edited.
void EnterTakesTypedValue() {
  Call call{host, 3, 4};
  Run(call, [](HWND dialog) {
    TypeInto(dialog, kIdX, "7");
    Tap(VK_RETURN);
  });
  ExpectResult(call, 7, 4, 1);
}

// Neither value can be written exactly in six decimals, so Enter on an untouched box must return
// the stored double and not what the text says.
void EnterKeepsBits() {
  Call call{host, 0.1 + 0.2, 1.0 / 3};
  Run(call, [](HWND) {
    ExpectFocus(kIdX);
    Tap(VK_RETURN);
  });
  ExpectResult(call, 0.1 + 0.2, 1.0 / 3, 1);
}

// Escape returns neither the typed 9 nor the original 3 and 4: both components come back as zero.
void EscZeroes() {
  Call call{host, 3, 4};
  Run(call, [](HWND dialog) {
    TypeInto(dialog, kIdX, "9");
    Tap(VK_ESCAPE);
  });
  ExpectResult(call, 0, 0, 0);
  ExpectModalToHost(call);
}

void SumRule() {
  // A quiet NaN with a payload of its own, so the bit comparison also notices a NaN replaced by
  // another one.
  const double nan = FromBits(0x7FF8000000000123ULL);
  struct Case {
    double x, y;
    uint32_t result;
  };
  // Each component counts on its own: a move along either diagonal is an offset.
  for (const Case& c :
       {Case{3, -3, 1}, Case{0, 0, 0}, Case{-0.0, 0, 0}, Case{0, 2, 1}, Case{nan, 1, 0}, Case{1, nan, 0}}) {
    Call call{host, c.x, c.y};
    Run(call, [](HWND) { Tap(VK_RETURN); });
    ExpectResult(call, c.x, c.y, c.result);
  }
}

void Deactivation() {
  Call call{host, 3, 4};
  Run(call, [](HWND dialog) {
    TypeInto(dialog, kIdX, "5");
    // Another window of the process becomes active: the dialog ends and keeps the typed value.
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 700, 500, 100, 50, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    // The new window belongs to the driver thread. WaitFor serves its messages during the wait
    // below, and the same thread destroys it, as DestroyWindow requires.
    SetForegroundWindow(other);
    Check(WaitFor([&] { return !IsWindow(dialog); }), "dialog ends when another window activates");
    DestroyWindow(other);
  });
  ExpectResult(call, 5, 4, 1);
  ExpectModalToHost(call);
}

void SystemClose() {
  Call call{host, 3, 4};
  Run(call, [](HWND dialog) {
    TypeInto(dialog, kIdX, "5");
    // Alt is held around F4. Unlike Escape, this way of closing keeps the typed 5 and reports an
    // offset.
    SendKeys({{VK_MENU, true}, {VK_F4, true}, {VK_F4, false}, {VK_MENU, false}});
  });
  ExpectResult(call, 5, 4, 1);
  ExpectModalToHost(call);
}

void AtPointer() {
  RECT client;
  GetClientRect(host, &client);
  POINT origin{0, 0};
  ClientToScreen(host, &origin);
  // One point lies inside the host's client area, the other up and to the left of its corner, so
  // the placement cannot depend on the pointer being over the host.
  for (POINT cursor : {POINT{origin.x + 120, origin.y + 90}, POINT{origin.x - 97, origin.y - 61}}) {
    Call call{host, 3, 4};
    call.cursor = cursor;
    Run(call, [&](HWND dialog) {
      ExpectPlaced(dialog, cursor);
      Tap(VK_RETURN);
    });
    ExpectResult(call, 3, 4, 1);
  }
}

// The pointer at each corner and at the middle of each edge of the work area.
void ScreenEdges() {
  const RECT work = WorkArea(POINT{0, 0});
  // The right and bottom of a RECT lie just outside it, so for an area from 0 to 1024 the last
  // pixel is 1023.
  const LONG left = work.left, top = work.top, right = work.right - 1, bottom = work.bottom - 1;
  const LONG middle_x = (left + right) / 2, middle_y = (top + bottom) / 2;
  const POINT cursors[] = {{left, top},     {middle_x, top},    {right, top},   {right, middle_y},
                           {right, bottom}, {middle_x, bottom}, {left, bottom}, {left, middle_y}};
  for (POINT cursor : cursors) {
    Call call{host, 3, 4};
    call.cursor = cursor;
    Run(call, [&](HWND dialog) {
      ExpectPlaced(dialog, cursor);
      Tap(VK_RETURN);
    });
    ExpectResult(call, 3, 4, 1);
  }
}

std::wstring WindowText(HWND window) {
  // The extra character is room for the terminator, which the resize to the copied length then
  // drops.
  std::wstring text(GetWindowTextLengthW(window) + 1, L'\0');
  text.resize(GetWindowTextW(window, text.data(), static_cast<int>(text.size())));
  return text;
}

// The status text of the demo, in the message font the demo uses, needs no more room than it has.
void ExpectStatusFits(HWND status) {
  const std::wstring text = WindowText(status);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  RECT room;
  GetClientRect(status, &room);
  // DT_CALCRECT measures without drawing. Lines wrap at the width given here and the height grows
  // with them; the width grows only when a single word is too long for a line.
  RECT needed{0, 0, room.right, 0};
  DrawTextW(dc, text.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  // A font must not be deleted while a device context still has it selected, so the old one goes
  // back first.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  Check(needed.right <= room.right && needed.bottom <= room.bottom,
        "demo status text fits: needs " + std::to_string(needed.right) + "x" + std::to_string(needed.bottom) +
            ", has " + std::to_string(room.right) + "x" + std::to_string(room.bottom));
}

// offset-demo.exe as a user meets it: press its button, type Y = -3 over (3, 4), Enter.
void Demo() {
  // Run is not used here: the dialog lives in the demo's process, so this thread is free to drive
  // it. The demo's program is looked for in the folder of this one.
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring demo_path = path;
  demo_path = demo_path.substr(0, demo_path.find_last_of(L"\\/") + 1) + L"offset-demo.exe";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(demo_path.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    Check(false, "offset-demo.exe starts");
    return;
  }
  HWND demo = nullptr;
  Check(WaitFor([&] { return (demo = FindWindowW(L"OffsetDemo", nullptr)) != nullptr && IsWindowVisible(demo); }),
        "the demo window appears");
  // In the demo's window, control 2 is the status text and control 1 the button pressed below.
  HWND status = GetDlgItem(demo, 2);
  if (demo) {
    ExpectStatusFits(status);
    // The dialog runs in the demo's thread; the keys go to it as to any active window.
    dialog_thread = process.dwThreadId;
    RECT frame;
    GetWindowRect(demo, &frame);
    SetCursorPos(frame.left + 40, frame.bottom - 20);
    // Posted, not sent: a send would hold this thread until the button's handler returned, and
    // that is busy with the open dialog.
    PostMessageW(demo, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), 0);
    HWND dialog = nullptr;
    Check(WaitFor([&] { return (dialog = VisibleDialog()) != nullptr; }), "the demo's button opens the dialog");
    if (dialog) {
      ExpectText(dialog, kIdY, "4.00");
      ExpectFocus(kIdX);
      TabTo(kIdY);
      TypeInto(dialog, kIdY, "-3");
      Tap(VK_RETURN);
    }
    Check(
        WaitFor([&] { return WindowText(status).find(L"Y = -3\r\nGetUserOffsetXY returned 1") != std::wstring::npos; }),
        "the demo shows Y = -3 and a non-zero offset");
    // The text has changed since the first measurement, so it is measured again with the result in
    // it.
    ExpectStatusFits(status);
    PostMessageW(demo, WM_CLOSE, 0, 0);
  }
  Check(WaitForSingleObject(process.hProcess, kWaitMs) == WAIT_OBJECT_0, "the demo ends when closed");
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

// Without an owner there is nothing to disable, so the host must stay enabled. Its state is
// sampled while the dialog is up and checked after the call.
void NullWindow() {
  Call call{nullptr, 3, 4};
  call.cursor = POINT{640, 480};
  bool host_enabled_during = false;
  Run(call, [&](HWND dialog) {
    ExpectPlaced(dialog, call.cursor);
    Check(GetWindow(dialog, GW_OWNER) == nullptr, "dialog has no owner");
    host_enabled_during = IsWindowEnabled(host) != FALSE;
    ExpectFocus(kIdX);
    Tap(VK_RETURN);
  });
  Check(host_enabled_during, "host window stays enabled with a null window");
  ExpectResult(call, 3, 4, 1);
}

void NotAWindow() {
  HWND gone = CreateWindowExW(0, L"STATIC", L"gone", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  // The handle once named a real window and no longer does. The export then shows no dialog,
  // leaves the values alone and still reports whether they are an offset.
  DestroyWindow(gone);
  Call call{gone, 3, 4};
  call.expect_dialog = false;
  Run(call, [](HWND) {});
  ExpectResult(call, 3, 4, 1);
  // A signalling NaN comes back bit for bit, and a NaN sum gives 0.
  const uint64_t signalling_nan = 0x7FF0000000000001ULL;
  // X starts as 0 and gets its pattern through memcpy, since passing it as a double could quiet
  // it.
  Call signalling{gone, 0, 0.5};
  std::memcpy(&signalling.x, &signalling_nan, sizeof(double));
  signalling.expect_dialog = false;
  Run(signalling, [](HWND) {});
  ExpectBits(signalling, signalling_nan, Bits(0.5), 0);
}

void QuitSurvives() {
  Call call{host, 3, 4};
  Run(call, [](HWND dialog) {
    PostMessageW(host, kAskQuit, 0, 0);
    Check(WaitFor([] { return quit_asked.load(); }), "host asked to quit while the dialog runs");
    // Let the dialog's loop take the quit message; the dialog must stay up.
    PostMessageW(host, kProbe, 0, 0);
    const int probes = probes_seen;
    // Once the probe has been handled, the loop has gone on past the quit request, and the next
    // check shows that the dialog outlived it.
    WaitFor([&] { return probes_seen > probes; });
    Check(IsWindowVisible(dialog) != FALSE, "dialog still open after the quit message");
    Tap(VK_RETURN);
  });
  ExpectResult(call, 3, 4, 1);
  MSG message;
  // The filter takes a quit message and nothing else. It has to run on this thread, whose queue
  // the quit belongs to, and after the call has returned.
  const bool quit = PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
  Check(quit && message.wParam == 7, "quit message with exit code 7 posted again after the dialog");
}

// main takes both the lists it prints and the scenario it runs from this table, so a new row is
// enough to add a scenario.
const struct {
  const char* name;
  void (*run)();
  bool high_dpi;  // run again at 144 DPI: what depends on the size of the font
} kScenarios[] = {
    {"open", OpenAndEnter, true},
    {"focus", FocusShowsSixDecimals, false},
    {"tab", TabCommitsAndRecomputes, false},
    {"untouched", UntouchedBoxesKeepBits, false},
    {"direction", DirectionOutlivesZeroDistance, false},
    {"comma", CommaAndLetters, false},
    {"infinite", InfiniteNotTaken, false},
    {"long", LongValueReplaced, false},
    {"enter-typed", EnterTakesTypedValue, false},
    {"enter-bits", EnterKeepsBits, false},
    {"esc", EscZeroes, false},
    {"sum", SumRule, false},
    {"deactivate", Deactivation, false},
    {"close", SystemClose, false},
    {"pointer", AtPointer, true},
    {"edges", ScreenEdges, true},
    {"demo", Demo, true},
    {"null-window", NullWindow, false},
    {"not-a-window", NotAWindow, false},
    {"quit", QuitSurvives, false},
};

}  // namespace

// The exit code is 0 when every check passed, 1 when one failed or the export was not found, and 2
// for wrong arguments, an unknown scenario or a call that Run had to abandon.
int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::printf("usage: offset_dialog_host SCENARIO [DPI] | list | list-high-dpi\n");
    return 2;
  }
  const std::string wanted = argv[1];
  // Answered before any window is made or the DLL is loaded.
  if (wanted == "list" || wanted == "list-high-dpi") {
    for (const auto& scenario : kScenarios) {
      if (wanted == "list" || scenario.high_dpi) std::printf("%s\n", scenario.name);
    }
    return 0;
  }
  if (argc == 3) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // The argument does not set the DPI; it states what the caller expects, and a mismatch counts
    // as a failed check.
    Check(dpi == std::atoi(argv[2]), std::string("running at ") + argv[2] + " DPI (" + std::to_string(dpi) + ")");
  }
  // The export runs its dialog on the thread that calls it, so this is the thread to watch until
  // Demo points to another.
  dialog_thread = GetCurrentThreadId();
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = HostProc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  window_class.lpszClassName = L"OffsetTestHost";
  RegisterClassW(&window_class);
  host = CreateWindowExW(0, L"OffsetTestHost", L"offset test host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 150, 500,
                         350, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  SetForegroundWindow(host);

  HMODULE library = LoadLibraryW(L"offset.dll");
  FARPROC entry = library ? GetProcAddress(library, "GetUserOffsetXY") : nullptr;
  get_offset = reinterpret_cast<GetUserOffsetXYFn>(reinterpret_cast<void*>(entry));
  if (!get_offset) {
    std::printf("FAIL - offset.dll loads and exports GetUserOffsetXY\n");
    return 1;
  }
  // The name and the ordinal must lead to the same address.
  Check(GetProcAddress(library, MAKEINTRESOURCEA(1)) == entry, "GetUserOffsetXY is ordinal 1");

  bool known = false;
  for (const auto& scenario : kScenarios) {
    if (wanted == scenario.name) {
      known = true;
      scenario.run();
    }
  }
  if (!known) {
    std::printf("FAIL - unknown scenario %s\n", wanted.c_str());
    return 2;
  }
  std::printf("%s: %d checks passed, %d failed\n", wanted.c_str(), passed, failed);
  // The driver threads have been joined by now, so the counters are read without the lock.
  return failed == 0 ? 0 : 1;
}
