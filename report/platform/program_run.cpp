// What running another program needs the same on every system: a folder named as a file URL.
#include "report/platform/program_run.h"

#include "report/platform/file_system.h"
#include "toolkit/digits.h"

namespace report::platform {

std::string FolderUrl(std::string_view folder) {
  // A Windows name starts with its drive ("C:"), a POSIX one with "/": the URL's path does both.
  std::string url = folder.starts_with("/") ? "file://" : "file:///";
  for (const char c : folder) {
    const auto byte = static_cast<unsigned char>(c);
    // A backslash separates folders on Windows only; elsewhere it is part of a name.
    if (c == '/' || (c == '\\' && FolderSeparators().find('\\') != std::string_view::npos)) {
      url += '/';
    } else if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || toolkit::IsDigit(c) ||
               std::string_view("-._~:").find(c) != std::string_view::npos) {
      url += c;
    } else {
      url += '%';
      url += toolkit::kHexDigits[byte >> 4];
      url += toolkit::kHexDigits[byte & 0xF];
    }
  }
  return url;
}

}  // namespace report::platform
