// Windows: a console is written in UTF-16 with WriteConsoleW; anything else gets the UTF-8 bytes.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "report/platform/console.h"

namespace report::platform {
namespace {

// Consoles take a limited amount per call: the text goes in pieces of this many UTF-16 units.
constexpr size_t kConsolePiece = 8192;
// A file or pipe gets its bytes in pieces of about this size.
constexpr size_t kFilePiece = 64 * 1024;

// Writes text to a file or pipe with each "\n" as "\r\n", the bytes the C runtime's text mode
// writes. The runtime does that translation through a small buffer, one WriteFile per few hundred
// bytes, and each such call costs a round trip to the system: the output of millions of markers
// took most of the check's time. A failed write ends it, as a failed fwrite did.
void WriteLines(HANDLE out, std::string_view text) {
  std::string piece;
  piece.reserve(kFilePiece + kFilePiece / 2);
  while (!text.empty()) {
    piece.clear();
    size_t used = 0;
    for (; used < text.size() && piece.size() < kFilePiece; ++used) {
      if (text[used] == '\n') piece += '\r';
      piece += text[used];
    }
    text.remove_prefix(used);
    for (std::string_view left = piece; !left.empty();) {
      DWORD written = 0;
      if (!WriteFile(out, left.data(), static_cast<DWORD>(left.size()), &written, nullptr) || written == 0) {
        return;
      }
      left.remove_prefix(written);
    }
  }
}

void Write(DWORD handle, std::FILE* stream, std::string_view text) {
  const HANDLE out = GetStdHandle(handle);
  DWORD mode = 0;
  const int size = static_cast<int>(std::min<size_t>(text.size(), INT_MAX));
  if (out == nullptr || out == INVALID_HANDLE_VALUE || size == 0) {
    std::fwrite(text.data(), 1, text.size(), stream);
    return;
  }
  if (!GetConsoleMode(out, &mode)) {
    std::fflush(stream);
    WriteLines(out, text);
    return;
  }
  // Bytes that are not UTF-8 become U+FFFD rather than stopping the text.
  std::wstring wide(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
  std::fflush(stream);
  for (size_t at = 0; at < wide.size(); at += kConsolePiece) {
    DWORD written = 0;
    const auto piece = static_cast<DWORD>(std::min(kConsolePiece, wide.size() - at));
    if (!WriteConsoleW(out, wide.data() + at, piece, &written, nullptr)) return;
  }
}

}  // namespace

void WriteOutput(std::string_view text) { Write(STD_OUTPUT_HANDLE, stdout, text); }

void WriteError(std::string_view text) { Write(STD_ERROR_HANDLE, stderr, text); }

}  // namespace report::platform
