/* A host written in C, as the release zip's users write one: offset.h and the import library, linked
 * with mingw-w64. A window handle that is not a window shows no dialog, so this runs without one.
 * Prints one "ok"/"FAIL" line per check; exits 0 when all pass. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "offset.h"

static int failed = 0;

static void Check(int ok, const char *what) {
  printf("%s - %s\n", ok ? "ok" : "FAIL", what);
  if (!ok) ++failed;
}

/* The export table of the loaded offset.dll: one entry, ordinal 1, named GetUserOffsetXY. */
static void CheckExportTable(void) {
  const BYTE *base = (const BYTE *)GetModuleHandleW(L"offset.dll");
  Check(base != NULL, "offset.dll is loaded through the import library");
  if (!base) return;
  const IMAGE_NT_HEADERS *nt = (const IMAGE_NT_HEADERS *)(base + ((const IMAGE_DOS_HEADER *)base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY *directory = &nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  const IMAGE_EXPORT_DIRECTORY *exports = (const IMAGE_EXPORT_DIRECTORY *)(base + directory->VirtualAddress);
  const DWORD *names = (const DWORD *)(base + exports->AddressOfNames);
  Check(exports->NumberOfFunctions == 1 && exports->NumberOfNames == 1 && exports->Base == 1, "one export, ordinal 1");
  Check(strcmp((const char *)(base + names[0]), "GetUserOffsetXY") == 0, "exported as GetUserOffsetXY, undecorated");
  Check(strcmp((const char *)(base + exports->Name), "offset.dll") == 0, "module export name offset.dll");
  Check((void *)GetProcAddress((HMODULE)base, MAKEINTRESOURCEA(1)) == (void *)GetUserOffsetXY,
        "the header's GetUserOffsetXY is ordinal 1");
}

int main(void) {
  HWND gone = CreateWindowExW(0, L"STATIC", L"gone", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
  DestroyWindow(gone);

  static const struct {
    double x, y;
    uint32_t result;
  } cases[] = {{3, 4, 1}, {3, -3, 1}, {0, 0, 0}, {0, -0.0, 0}};
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    double x = cases[i].x;
    double y = cases[i].y;
    const uint32_t result = GetUserOffsetXY(gone, &x, &y);
    char what[128];
    snprintf(what, sizeof what, "(%g, %g) comes back unchanged with result %u (got %g, %g, %u)", cases[i].x, cases[i].y,
             (unsigned)cases[i].result, x, y, (unsigned)result);
    Check(memcmp(&x, &cases[i].x, sizeof x) == 0 && memcmp(&y, &cases[i].y, sizeof y) == 0 && result == cases[i].result,
          what);
  }

  /* The pointer type for hosts that load the DLL themselves reaches the same function. */
  GetUserOffsetXYFn loaded =
      (GetUserOffsetXYFn)(void *)GetProcAddress(GetModuleHandleW(L"offset.dll"), "GetUserOffsetXY");
  double x = 1, y = 2;
  Check(loaded != NULL && loaded(gone, &x, &y) == 1 && x == 1 && y == 2, "GetProcAddress gives the same function");

  CheckExportTable();
  return failed == 0 ? 0 : 1;
}
