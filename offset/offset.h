/* offset.h: the one export of offset.dll, for hosts written in C or C++.
 *
 * A release zip is for one architecture, x86 (win32) or x64 (win64); this header serves both. Link
 * with an import library of the zip: lib/liboffset.dll.a for mingw-w64 (-loffset, or with -static
 * -l:liboffset.dll.a), lib/offset.lib for the MSVC toolchain (link.exe, lld-link); or load
 * offset.dll and take "GetUserOffsetXY" (ordinal 1) with GetProcAddress into a pointer of type
 * GetUserOffsetXYFn.
 */
#ifndef OFFSET_H
#define OFFSET_H

#if !defined(_WIN32) || defined(_M_ARM64EC) || \
    !(defined(_M_IX86) || defined(_M_X64) || defined(__i386__) || defined(__x86_64__))
#error "offset.h: offset.dll is built for x86 and x64 Windows only"
#endif

#include <stdint.h>

/* offset.dll itself defines OFFSET_API as empty before including this; hosts leave it alone. */
#ifndef OFFSET_API
#define OFFSET_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Opens a small modal dialog with its corner at the mouse pointer, in which the user edits the offset
 * (*x, *y) as X and Y or as angle (degrees) and distance; returns when the dialog closes.
 *
 * window: the host's window (an HWND). It owns the dialog and is disabled while the dialog runs; it
 *   may be null (no owner, nothing disabled). A handle that is not a window shows no dialog and gives
 *   the values back unchanged.
 * x, y: valid, writable doubles, read at the start and overwritten at the end, bit for bit: the
 *   offset as edited; 0 and 0 when the user pressed Esc.
 * Returns 1 when the dialog ended (Enter, Esc, Alt+F4, another window activated) or was never shown,
 *   and the values written back are neither NaN nor both zero; 0 otherwise, and 0 when the dialog
 *   was destroyed from outside (with its owner, say). Only the value matters: a byte or a 32-bit
 *   result may be read.
 *   Example: Enter on X = 3, Y = -3 writes back 3 and -3 and returns 1; Esc returns 0.
 *
 * The call runs the dialog's message loop on the calling thread, so the host's other windows on that
 * thread keep being served; a quit message posted meanwhile is posted again once the dialog has
 * closed. It must not be called again while a call is running, from another thread or from a window
 * procedure. The caller's FPU control word is the same after the call as before it, and inside the
 * host's own window procedures during it. */
OFFSET_API uint32_t __stdcall GetUserOffsetXY(void *window, double *x, double *y);

/* The same function, for hosts that load offset.dll themselves. */
typedef uint32_t(__stdcall *GetUserOffsetXYFn)(void *window, double *x, double *y);

#ifdef __cplusplus
}
#endif

#endif /* OFFSET_H */
