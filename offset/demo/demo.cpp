// offset-demo: a small host window that asks offset.dll for an offset and shows what came back.
#include <windows.h>

#include <cstdint>
#include <cwchar>

namespace {

using GetUserOffsetXYFn = uint32_t(__stdcall*)(HWND, double*, double*);

constexpr int kPickButton = 1;
constexpr int kStatus = 2;

GetUserOffsetXYFn get_offset = nullptr;
double x = 3;
double y = 4;
uint32_t last_result = 0;
bool asked = false;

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
      CreateWindowExW(0, L"BUTTON", L"Pick offset...", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 12, 12,
                      140, 28, window, reinterpret_cast<HMENU>(kPickButton), nullptr, nullptr);
      CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT, 12, 52, 440, 40, window,
                      reinterpret_cast<HMENU>(kStatus), nullptr, nullptr);
      ShowStatus(window);
      return 0;
    case WM_SETFOCUS:
      SetFocus(GetDlgItem(window, kPickButton));
      return 0;
    case WM_COMMAND:
      if (LOWORD(wparam) == kPickButton && get_offset) {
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
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = DemoProc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = L"OffsetDemo";
  RegisterClassW(&window_class);
  HWND window = CreateWindowExW(0, L"OffsetDemo", L"offset demo", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                480, 150, nullptr, nullptr, instance, nullptr);
  ShowWindow(window, show);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (library) FreeLibrary(library);
  return static_cast<int>(message.wParam);
}
