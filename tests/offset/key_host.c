/* A host in C that uses no C runtime, built from the release zip alone: by the MSVC toolchain's
 * clang and lld-link against lib/offset.lib, with its own entry point Start, or by mingw-w64 against
 * lib/liboffset.dll.a. Each call of GetUserOffsetXY is answered with real key input from a second
 * thread. Prints one "ok"/"FAIL" line per call; exits 0 when all pass. */
#include "offset.h"

/* Debian has no Windows SDK for the MSVC toolchain: the few system functions this host calls,
 * declared as the system defines them. */
#define WINAPI __stdcall
#define SYSTEM __declspec(dllimport)
typedef void *Handle;
typedef unsigned long(WINAPI *ThreadStart)(void *parameter);
SYSTEM void WINAPI ExitProcess(unsigned code);
SYSTEM Handle WINAPI GetStdHandle(unsigned long which);
SYSTEM int WINAPI WriteFile(Handle file, const void *data, unsigned long size, unsigned long *written,
                            void *overlapped);
SYSTEM Handle WINAPI CreateThread(void *attributes, uintptr_t stack, ThreadStart start, void *parameter,
                                  unsigned long flags, unsigned long *id);
SYSTEM unsigned long WINAPI WaitForSingleObject(Handle handle, unsigned long ms);
SYSTEM int WINAPI CloseHandle(Handle handle);
SYSTEM void WINAPI Sleep(unsigned long ms);
SYSTEM int WINAPI lstrcmpA(const char *a, const char *b);
SYSTEM int WINAPI SetCursorPos(int x, int y);
SYSTEM Handle WINAPI GetForegroundWindow(void);
SYSTEM int WINAPI GetClassNameA(Handle window, char *name, int size);
SYSTEM Handle WINAPI GetDlgItem(Handle dialog, int id);
SYSTEM int WINAPI GetWindowTextA(Handle window, char *text, int size);
SYSTEM void WINAPI keybd_event(unsigned char key, unsigned char scan, unsigned long flags, uintptr_t extra);
#define STD_OUTPUT_HANDLE ((unsigned long)-11)
#define INFINITE 0xFFFFFFFFul
#define KEYEVENTF_KEYUP 2ul
#define VK_RETURN 0x0D
#define VK_ESCAPE 0x1B

#ifdef _MSC_VER
/* The MSVC toolchain's compilers refer to this wherever floating point is used; its C runtime,
 * which this host does without, would define it. */
int _fltused;
#endif

/* The X box of the dialog, the one that has the focus when it opens. */
enum { kIdX = 1001, kWaitSteps = 800, kStepMs = 10 };

struct Case {
  const char *what;
  double x, y;      /* given */
  const char *keys; /* typed into the X box, then the last key: '\r' Enter, 27 Esc */
  double want_x, want_y;
  uint32_t want_result;
};

static const struct Case kCases[] = {
    {"Enter keeps (3, -3) and returns 1", 3, -3, "\r", 3, -3, 1},
    {"5 typed into X, then Enter, gives (5, 4) and returns 1", 3, 4, "5\r", 5, 4, 1},
    {"Esc gives (0, 0) and returns 0", 3, 4, "\x1b", 0, 0, 0},
};

static int failed;

static void Print(const char *text) {
  unsigned long length = 0;
  while (text[length]) ++length;
  unsigned long written;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, length, &written, 0);
}

static void Tap(unsigned char key) {
  keybd_event(key, 0, 0, 0);
  keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
}

/* The dialog once it is the active window, or null when none comes. */
static Handle ActiveDialog(void) {
  for (int step = 0; step < kWaitSteps; ++step) {
    Handle window = GetForegroundWindow();
    char name[16];
    if (window && GetClassNameA(window, name, sizeof name) == 6 && lstrcmpA(name, "#32770") == 0) return window;
    Sleep(kStepMs);
  }
  return 0;
}

/* Whether the box shows `text`, within the wait. */
static int BoxShows(Handle box, const char *text) {
  for (int step = 0; step < kWaitSteps; ++step) {
    char shown[64];
    GetWindowTextA(box, shown, sizeof shown);
    if (lstrcmpA(shown, text) == 0) return 1;
    Sleep(kStepMs);
  }
  return 0;
}

/* Types the case's keys into the dialog; when it does not come up or a key is not taken, Esc
 * closes it so that the call returns and the case fails on its values. */
static unsigned long WINAPI Answer(void *parameter) {
  const char *keys = ((const struct Case *)parameter)->keys;
  Handle dialog = ActiveDialog();
  if (!dialog) return 1;
  char typed[16];
  int count = 0;
  for (; keys[1]; ++keys) {
    Tap((unsigned char)*keys);
    typed[count++] = *keys;
    typed[count] = 0;
    if (!BoxShows(GetDlgItem(dialog, kIdX), typed)) {
      Tap(VK_ESCAPE);
      return 1;
    }
  }
  Tap(*keys == '\r' ? VK_RETURN : VK_ESCAPE);
  return 0;
}

static void RunCase(const struct Case *c) {
  double x = c->x, y = c->y;
  Handle driver = CreateThread(0, 0, Answer, (void *)c, 0, 0);
  const uint32_t result = GetUserOffsetXY(0, &x, &y);
  WaitForSingleObject(driver, INFINITE);
  CloseHandle(driver);
  const int ok = x == c->want_x && y == c->want_y && result == c->want_result;
  if (!ok) ++failed;
  Print(ok ? "ok - " : "FAIL - ");
  Print(c->what);
  if (!ok) Print(result == c->want_result ? " (other values)" : " (other result)");
  Print("\n");
}

static int Run(void) {
  SetCursorPos(300, 200);
  for (unsigned i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) RunCase(&kCases[i]);
  return failed == 0 ? 0 : 1;
}

/* The entry point of the build without a C runtime. */
void Start(void) { ExitProcess((unsigned)Run()); }

#ifndef _MSC_VER
int main(void) { return Run(); }
#endif
