// offset-demo: a small host window that asks offset.dll for an offset and shows what came back.
#include <windows.h>

#include <cstdint>
#include <cwchar>

#include "offset/offset.h"

namespace {

// Loads offset.dll at run time, calls its one export when the button is pressed and prints what
// came back in a status text. WinMain looks up the export and measures the message font before it
// creates the window, because WM_CREATE already needs both to size the controls and choose the
// first status text. The globals carry the state between messages: x and y go to the library by
// pointer, so each pick starts from the result of the one before.
constexpr int kPickButton = 1;
constexpr int kStatus = 2;

// The layout in dialog units of the window's font, so it grows with the font at any DPI.
struct Box {
  int x, y, width, height;
};
constexpr Box kButtonBox{7, 7, 70, 14};
constexpr Box kStatusBox{7, 27, 220, 26};  // three lines: room for one to wrap
constexpr int kClientWidth = 234;
constexpr int kClientHeight = 58;

GetUserOffsetXYFn get_offset = nullptr;
HFONT font = nullptr;
// These starting values make one dialog unit one pixel; UseMessageFont has to replace them before
// the first conversion.
SIZE base_units{4, 8};  // pixels per 4 horizontal and per 8 vertical dialog units
double x = 3;
double y = 4;
uint32_t last_result = 0;
bool asked = false;

// The message-box font, and its dialog base units measured the way the dialog manager does.
void UseMessageFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  font = CreateFontIndirectW(&metrics.lfMessageFont);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW text_metrics{};
  GetTextMetricsW(dc, &text_metrics);
  SIZE letters{};
  const wchar_t kAlphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  GetTextExtentPoint32W(dc, kAlphabet, 52, &letters);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // The 52 letters' width divided by 26 is twice the average letter width, and adding 1 before
  // halving rounds it to the nearest pixel: 390 pixels give 15, then 16 / 2 = 8.
  base_units = SIZE{(letters.cx / 26 + 1) / 2, text_metrics.tmHeight};
}

// MulDiv rounds to nearest instead of truncating: with a base width of 7, the button's 70 units
// are 122.5 pixels and become 123.
int PixelsAcross(int units) { return MulDiv(units, base_units.cx, 4); }
int PixelsDown(int units) { return MulDiv(units, base_units.cy, 8); }

void AddControl(HWND window, const wchar_t* kind, const wchar_t* text, DWORD style, int id, const Box& box) {
  HWND control = CreateWindowExW(0, kind, text, WS_CHILD | WS_VISIBLE | style, PixelsAcross(box.x), PixelsDown(box.y),
                                 PixelsAcross(box.width), PixelsDown(box.height), window,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  // The control only borrows the font, so the font has to live as long as the window does.
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

void ShowStatus(HWND window) {
  wchar_t text[256];
  if (!get_offset) {
    std::swprintf(text, 256, L"offset.dll was not found beside offset-demo.exe.");
  } else if (!asked) {
    std::swprintf(text, 256, L"X = %.10g   Y = %.10g\r\nPress the button: the dialog opens at the mouse pointer.", x,
                  y);
  } else {
    std::swprintf(text, 256, L"X = %.10g   Y = %.10g\r\nGetUserOffsetXY returned %u (%ls).", x, y,
                  static_cast<unsigned>(last_result), last_result ? L"non-zero offset" : L"no offset");
  }
  SetDlgItemTextW(window, kStatus, text);
}

LRESULT CALLBACK DemoProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      AddControl(window, L"BUTTON", L"Pick offset...", WS_TABSTOP | BS_DEFPUSHBUTTON, kPickButton, kButtonBox);
      AddControl(window, L"STATIC", L"", SS_LEFT, kStatus, kStatusBox);
      ShowStatus(window);
      return 0;
    case WM_SETFOCUS:
      // A click on the frame or a switch back to this window gives the focus to the window itself;
      // passing it on keeps the button usable from the keyboard.
      SetFocus(GetDlgItem(window, kPickButton));
      return 0;
    case WM_COMMAND:
      if (LOWORD(wparam) == kPickButton && get_offset) {
        // This call runs its own message loop, so DemoProc is entered again for painting and the
        // like before it returns.
        last_result = get_offset(window, &x, &y);
        asked = true;
        ShowStatus(window);
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  HMODULE library = LoadLibraryW(L"offset.dll");
  if (library) {
    FARPROC entry = GetProcAddress(library, "GetUserOffsetXY");
    get_offset = reinterpret_cast<GetUserOffsetXYFn>(reinterpret_cast<void*>(entry));
  }
  UseMessageFont();
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = DemoProc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = L"OffsetDemo";
  RegisterClassW(&window_class);
  const DWORD style = WS_OVERLAPPEDWINDOW;
  // This is the wanted client area; AdjustWindowRectEx widens it by the frame and caption, which
  // makes left and top negative, so the window size is taken from differences.
  RECT frame{0, 0, PixelsAcross(kClientWidth), PixelsDown(kClientHeight)};
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  HWND window =
      CreateWindowExW(0, L"OffsetDemo", L"offset demo", style, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                      frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
  ShowWindow(window, show);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Gives Tab and Enter their dialog meaning; a message handled here must not be dispatched a
    // second time.
    if (IsDialogMessageW(window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // get_offset points into the library, so it is unloaded only after the message loop has ended.
  if (library) FreeLibrary(library);
  DeleteObject(font);
  return static_cast<int>(message.wParam);
}
