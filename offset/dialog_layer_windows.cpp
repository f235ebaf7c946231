// Windows side of the dialog layer: the only file of the library that talks to the dialog services.
#include <windows.h>

#include <map>
#include <memory>
#include <vector>

#include "offset/dialog_layer.h"

namespace offset {

// Creates dialogs from templates built in memory and runs them modally with its own message loop.
// Each dialog has a heap-allocated DialogState hung on its window: creation attaches it, Find
// fetches it for the other functions, and WM_NCDESTROY frees it. Controls, colours and
// accelerators are added while the dialog is still hidden; RunModalDialog then initialises, shows
// and serves it until the window is gone. LayerDialogProc passes messages to the handler in
// between, and EndDialogWindow stores the result and destroys the window. The asserts stop the
// build if the header's plain numbers differ from the platform's.
static_assert(ui::kInitDialog == WM_INITDIALOG && ui::kCommand == WM_COMMAND);
static_assert(ui::kSysCommand == WM_SYSCOMMAND && ui::kNcActivate == WM_NCACTIVATE);
static_assert(ui::kScClose == SC_CLOSE && ui::kVirtualKey == FVIRTKEY);
static_assert(ui::kEditSetFocus == EN_SETFOCUS && ui::kEditKillFocus == EN_KILLFOCUS);
static_assert(ui::kKeyReturn == VK_RETURN && ui::kKeyEscape == VK_ESCAPE);
static_assert(sizeof(AcceleratorEntry) == sizeof(ACCEL));

namespace {

constexpr DWORD kDefaultStyle = 0x80C000D4;  // popup, caption, modal frame, font, no-fail, 3-D look

// The set flag tells a window explicitly given system colours from one never coloured, as both
// hold -1. The brush belongs to this entry and is deleted when the colours change or the dialog
// goes.
struct Colors {
  bool set = false;
  int32_t text = kSystemColor;
  int32_t background = kSystemColor;
  HBRUSH brush = nullptr;  // made from an RGB background only
};

// The handler stays null until the modal run starts, so earlier messages get default handling. The
// font is the dialog's own and is not deleted here; result_slot is the caller's and must outlive
// the run.
struct DialogState {
  HWND owner = nullptr;
  DialogHandler handler = nullptr;
  intptr_t* result_slot = nullptr;
  HACCEL accelerators = nullptr;
  HFONT font = nullptr;
  bool ending = false;
  std::map<HWND, Colors> colors;  // the dialog's own and its controls'
};

INT_PTR CALLBACK LayerDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The module the layer lives in, which owns the dialog templates.
HINSTANCE ModuleInstance() {
  // Looking the module up by an address inside it finds the DLL when the layer is in one, where a
  // null module name would give the host's executable. The reference count stays as it was, so
  // nothing has to be freed.
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&LayerDialogProc), &module);
  return module;
}

HWND AsHwnd(Window window) { return static_cast<HWND>(window); }

// A dialog's state lives in its window's user data, from WM_INITDIALOG until the window is
// destroyed. Only windows run by the layer's own dialog procedure are ours to read.
DialogState* Find(HWND dialog) {
  if (!dialog || GetWindowLongPtrW(dialog, DWLP_DLGPROC) != reinterpret_cast<LONG_PTR>(&LayerDialogProc)) {
    return nullptr;
  }
  return reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
}

// wchar_t has 16 bits on Windows, so the units carry over one to one, surrogate pairs included.
// The copy also adds the terminating zero that a string_view does not promise.
std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

void Release(HWND dialog) {
  DialogState* state = Find(dialog);
  if (!state) return;
  // Clearing the pointer before the delete makes any later Find return null instead of freed
  // memory.
  SetWindowLongPtrW(dialog, GWLP_USERDATA, 0);
  for (auto& [window, colors] : state->colors) {
    if (colors.brush) DeleteObject(colors.brush);
  }
  delete state;
}

// The painted window's colours, or the default painting when they were never set.
INT_PTR PaintColors(DialogState& state, UINT message, HDC dc, HWND painted) {
  auto it = state.colors.find(painted);
  if (it == state.colors.end() || !it->second.set) return 0;
  const Colors& colors = it->second;
  const bool edit_like = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
  const int background_index = edit_like ? COLOR_WINDOW : COLOR_3DFACE;
  SetTextColor(
      dc, colors.text == kSystemColor ? GetSysColor(COLOR_WINDOWTEXT) : static_cast<COLORREF>(colors.text & 0xFFFFFF));
  if (colors.background == kSystemColor) {
    SetBkColor(dc, GetSysColor(background_index));
    // System brushes are shared and must not be deleted, so this one is never stored in the entry.
    return reinterpret_cast<INT_PTR>(GetSysColorBrush(background_index));
  }
  SetBkColor(dc, static_cast<COLORREF>(colors.background & 0xFFFFFF));
  // The entry keeps the brush because Windows asks again at each repaint and does not take
  // ownership of it.
  return reinterpret_cast<INT_PTR>(colors.brush);
}

// The state comes as the creation parameter, the address of the creator's owning pointer: the
// window takes it over here, the first message that carries it, so that every later message
// finds it; should creation fail before this, the creator still owns it and frees it.
void TakeState(HWND dialog, LPARAM parameter) {
  auto& created = *reinterpret_cast<std::unique_ptr<DialogState>*>(parameter);
  created->font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  created->colors[dialog] = Colors{};
  SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created.release()));
}

INT_PTR CALLBACK LayerDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  // The modal run makes the handler's initialisation call itself; activation is left to the platform.
  if (message == WM_INITDIALOG) {
    TakeState(dialog, lparam);
    return FALSE;
  }
  if (message == WM_ACTIVATE) return FALSE;

  DialogState* state = Find(dialog);
  int32_t result = 0;
  if (state && state->handler) result = state->handler(dialog, message, wparam, lparam);
  state = Find(dialog);  // the handler may have ended the dialog

  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC && state) {
    const INT_PTR brush = PaintColors(*state, message, reinterpret_cast<HDC>(wparam),
                                      message == WM_CTLCOLORDLG ? dialog : reinterpret_cast<HWND>(lparam));
    if (brush) return brush;
  }
  if (message == WM_SYSCOMMAND && (wparam & 0xFFF0) == SC_CLOSE && state) {
    EndDialogWindow(dialog, 0);
    return TRUE;
  }
  if (message == WM_NCDESTROY && state) {
    // Wake a modal loop that waits for messages, so it sees the window gone.
    if (state->handler) PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
    Release(dialog);
  }
  return result;
}

// An extended dialog template without controls, with the dialog font.
std::vector<WORD> BuildTemplate(DWORD style, DWORD extended_style, int32_t x, int32_t y, int32_t width,
                                int32_t height) {
  std::vector<WORD> words;
  auto add_dword = [&words](DWORD value) {
    // The low word goes first, as in memory: 0x80C000D4 is stored as 0x00D4, 0x80C0.
    words.push_back(LOWORD(value));
    words.push_back(HIWORD(value));
  };
  auto add_text = [&words](const wchar_t* text) {
    // The test comes after the push, so the terminating zero is written too; an empty text still
    // takes one word.
    do words.push_back(*text);
    while (*text++);
  };
  words.push_back(1);       // version
  words.push_back(0xFFFF);  // extended template
  add_dword(0);             // help id
  add_dword(extended_style);
  add_dword(style);
  // With no control entries to follow, the template needs no padding to DWORD boundaries.
  words.push_back(0);  // no controls
  // The template holds signed 16-bit coordinates, so -5 becomes 0xFFFB and values beyond that
  // range lose their high bits.
  for (int32_t value : {x, y, width, height}) words.push_back(static_cast<WORD>(static_cast<int16_t>(value)));
  words.push_back(0);    // no menu
  words.push_back(0);    // default dialog class
  add_text(L" ");        // the real caption is set after creation
  words.push_back(8);    // points
  words.push_back(400);  // weight
  words.push_back(0);    // not italic, character set 0
  // An old bitmap face, kept although newer faces read better: every size and place of the
  // dialog is in units of this font, and hosts place their windows by the dialog's size.
  add_text(L"MS Sans Serif");
  return words;
}

}  // namespace

Window CreateDialogWindow(Window owner, std::u16string_view caption, int32_t x, int32_t y, int32_t width,
                          int32_t height, uint32_t style, uint32_t extended_style) {
  if (style == 0) style = kDefaultStyle;
  style |= DS_SETFONT | DS_NOFAILCREATE | DS_3DLOOK;
  style &= ~static_cast<uint32_t>(WS_VISIBLE | DS_SYSMODAL);
  if (x == kOmitted || y == kOmitted) {
    style |= DS_CENTER;
    if (x == kOmitted) x = 0;
    if (y == kOmitted) y = 0;
  }
  const std::vector<WORD> words = BuildTemplate(style, extended_style, x, y, width, height);
  auto state = std::make_unique<DialogState>();
  state->owner = AsHwnd(owner);
  HWND dialog = CreateDialogIndirectParamW(ModuleInstance(), reinterpret_cast<LPCDLGTEMPLATEW>(words.data()),
                                           AsHwnd(owner), LayerDialogProc, reinterpret_cast<LPARAM>(&state));
  if (!dialog) return nullptr;
  SetWindowTextW(dialog, Wide(caption).c_str());
  return dialog;
}

Window AddDialogControl(Window dialog, int32_t id, ControlKind kind, std::u16string_view text, int32_t x, int32_t y,
                        int32_t width, int32_t height) {
  DialogState* state = Find(AsHwnd(dialog));
  if (!state) return nullptr;
  RECT rect{x, y, x + width, y + height};
  MapDialogRect(AsHwnd(dialog), &rect);
  const bool edit = kind == ControlKind::kEditBox;
  const DWORD style =
      edit ? WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL : WS_CHILD | WS_VISIBLE | SS_LEFT;
  HWND control = CreateWindowExW(edit ? WS_EX_CLIENTEDGE : 0, edit ? L"EDIT" : L"STATIC", Wide(text).c_str(), style,
                                 rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, AsHwnd(dialog),
                                 reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), ModuleInstance(), nullptr);
  if (!control) return nullptr;
  // Creating a child notifies the dialog, which can run the handler and end the dialog, so the
  // state is looked up again.
  state = Find(AsHwnd(dialog));
  if (state) {
    state->colors[control] = Colors{};
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(state->font), TRUE);
  }
  return control;
}

void SetWindowColors(Window window, int32_t text_color, int32_t background_color) {
  HWND hwnd = AsHwnd(window);
  if (!hwnd) return;
  DialogState* state = Find(hwnd);
  // A control is not run by the layer's procedure, so its colours are found through its parent
  // dialog.
  if (!state) state = Find(GetParent(hwnd));
  if (!state) return;
  auto it = state->colors.find(hwnd);
  if (it == state->colors.end()) return;
  Colors& colors = it->second;
  if (colors.brush) DeleteObject(colors.brush);
  // Nothing is repainted here; the new colours show when the window next asks for its brush.
  colors.set = true;
  colors.text = text_color;
  colors.background = background_color;
  colors.brush =
      background_color == kSystemColor ? nullptr : CreateSolidBrush(static_cast<COLORREF>(background_color & 0xFFFFFF));
}

intptr_t AttachAccelerators(Window dialog, const AcceleratorEntry* entries, int32_t count) {
  DialogState* state = Find(AsHwnd(dialog));
  if (!state) return 0;
  std::vector<ACCEL> table;
  for (int32_t i = 0; i < count; ++i) table.push_back(ACCEL{entries[i].flags, entries[i].key, entries[i].command});
  HACCEL handle = CreateAcceleratorTableW(table.data(), count);
  // A dialog owns one table at a time, and a second call replaces the first table. If creation
  // failed, the dialog is left without accelerators and 0 is returned.
  if (state->accelerators) DestroyAcceleratorTable(state->accelerators);
  state->accelerators = handle;
  return reinterpret_cast<intptr_t>(handle);
}

void RunModalDialog(Window dialog, DialogHandler handler, intptr_t* result_slot) {
  HWND hwnd = AsHwnd(dialog);
  if (hwnd) SetForegroundWindow(hwnd);
  // The handler is called directly and stored only afterwards, so messages its own setup causes,
  // such as edit notifications, do not come back to it. If it destroys the dialog here, the
  // function returns without showing anything or writing *result_slot.
  handler(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(hwnd), 0);
  DialogState* state = Find(hwnd);
  if (!state) return;
  state->handler = handler;
  state->result_slot = result_slot;
  HWND owner = state->owner;
  if (owner) {
    // Makes the owner drop a mouse capture or an open menu before it is disabled.
    SendMessageW(owner, WM_CANCELMODE, 0, 0);
    EnableWindow(owner, FALSE);
  }
  ShowWindow(hwnd, SW_SHOW);

  // Every message of the thread passes here, so the host's other windows stay served.
  bool quit = false;
  WPARAM quit_code = 0;
  MSG message;
  while (IsWindow(hwnd)) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      // The host asked to quit: keep the request for it until the dialog is over.
      quit = true;
      quit_code = message.wParam;
      continue;
    }
    state = Find(hwnd);
    // Accelerators go first because IsDialogMessageA would otherwise take Enter and Esc for
    // itself. The state is fetched anew each round, since the previous message may have destroyed
    // the dialog.
    if (state && state->accelerators && TranslateAcceleratorW(hwnd, state->accelerators, &message)) continue;
    // The layer's one ANSI call, kept as the dialog has always run. The keys that matter to it
    // (Tab, the arrows, the digits, signs, comma and point the boxes take) are ASCII and pass
    // the ANSI form unchanged in every code page; a character beyond ASCII may reach a box
    // through the ANSI code page, and a box reads only a number, so nothing it takes changes.
    if (IsDialogMessageA(hwnd, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (owner) SetFocus(owner);
  if (quit) PostQuitMessage(static_cast<int>(quit_code));
}

void EndDialogWindow(Window dialog, intptr_t result) {
  HWND hwnd = AsHwnd(dialog);
  DialogState* state = Find(hwnd);
  if (!state || state->ending) return;
  // Set before any message is sent: closing can re-enter this function through the handler, and
  // the nested call must return without overwriting the result.
  state->ending = true;
  if (state->result_slot) *state->result_slot = result;
  // Copied out because the messages sent below can destroy the window and free the state.
  HWND owner = state->owner;
  HACCEL accelerators = state->accelerators;
  state->accelerators = nullptr;
  SendMessageW(hwnd, WM_CLOSE, 0, 0);
  // The owner is enabled before the dialog is destroyed; a disabled owner cannot take the
  // activation, and Windows would hand it to some other window.
  if (owner) EnableWindow(owner, TRUE);
  if (accelerators) DestroyAcceleratorTable(accelerators);
  DestroyWindow(hwnd);
}

bool IsDialogEnding(Window dialog) {
  const DialogState* state = Find(AsHwnd(dialog));
  return state && state->ending;
}

Point DialogPixelsToUnits(Window dialog, int32_t x, int32_t y) {
  // Mapping 1024 units at once gives the pixel ratio with far less rounding than mapping a single
  // unit.
  RECT rect{0, 0, 1024, 1024};
  if (!AsHwnd(dialog) || !MapDialogRect(AsHwnd(dialog), &rect) || rect.right <= 0 || rect.bottom <= 0) {
    return Point{};
  }
  // Non-negative quotients round half up, negative ones round down.
  auto convert = [](int32_t pixels, LONG per_1024) {
    // 64 bits are needed, as a 32-bit product overflows from 2097152 pixels on. With 1536 pixels
    // per 1024 units, 2 pixels are 1.33 units and give 1, while -2 pixels give -2.
    const int64_t numerator = int64_t{pixels} * 1024;
    if (numerator >= 0) return static_cast<int32_t>((2 * numerator + per_1024) / (2 * int64_t{per_1024}));
    return static_cast<int32_t>(-((-numerator + per_1024 - 1) / per_1024));
  };
  return Point{convert(x, rect.right), convert(y, rect.bottom)};
}

Point CursorPosition() {
  POINT point{0, 0};
  if (!GetCursorPos(&point)) point = POINT{0, 0};
  return Point{point.x, point.y};
}

void ScreenToClientPoint(Window window, Point& point) {
  if (!AsHwnd(window)) return;
  POINT converted{point.x, point.y};
  if (ScreenToClient(AsHwnd(window), &converted)) point = Point{converted.x, converted.y};
}

std::u16string AnsiToUtf16(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // The first call only asks for the length, the second converts. The size is passed explicitly,
  // so no terminating zero is counted or needed.
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
  std::wstring wide(length, L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
  return std::u16string(wide.begin(), wide.end());
}

void SetControlText(Window dialog, int32_t id, std::u16string_view text) {
  SetWindowTextW(GetDlgItem(AsHwnd(dialog), id), Wide(text).c_str());
}

std::string ControlAnsiText(Window dialog, int32_t id) {
  HWND control = GetDlgItem(AsHwnd(dialog), id);
  const int length = GetWindowTextLengthW(control);
  if (length <= 0) return {};
  // The reported length can exceed the real one, so it only sizes the buffer, with one more for
  // the terminator; the count actually copied drives the conversion.
  std::wstring wide(length + 1, L'\0');
  const int got = GetWindowTextW(control, wide.data(), length + 1);
  if (got <= 0) return {};
  const int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), got, nullptr, 0, nullptr, nullptr);
  std::string text(size, '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), got, text.data(), size, nullptr, nullptr);
  return text;
}

bool IsControlModified(Window dialog, int32_t id) {
  return SendMessageW(GetDlgItem(AsHwnd(dialog), id), EM_GETMODIFY, 0, 0) != 0;
}

void SelectAllControlText(Window dialog, int32_t id) {
  // An end of -1 is the end of the text.
  SendMessageW(GetDlgItem(AsHwnd(dialog), id), EM_SETSEL, 0, -1);
}

int32_t FocusedControlId(Window dialog) {
  HWND focus = GetFocus();
  // Only direct children of the dialog count; focus in another window, or on the dialog itself,
  // gives 0.
  if (!AsHwnd(dialog) || !focus || GetParent(focus) != AsHwnd(dialog)) return 0;
  return GetDlgCtrlID(focus);
}

}  // namespace offset
