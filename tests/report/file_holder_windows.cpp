// Test helper for the Windows build, run under Wine: what a test needs another program to do.
//   file_holder hold FILE           opens FILE sharing it with nobody, prints "held", lets go
//                                   when stdin ends or a line comes
//   file_holder read FILE           the same, opened for reading and shared with readers
//   file_holder write FILE          the same, opened for writing and shared with everyone
//   file_holder readonly FILE on|off   sets or clears the read-only attribute
//   file_holder attributes FILE [HEX]  sets the attributes to HEX, then prints them in hex
//   file_holder rules FILE          prints the file's access rules (its DACL) as SDDL
//   file_holder run APP HEX         starts APP with the exact command line whose UTF-8 bytes
//                                   are HEX, waits, and exits with its exit code
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::wstring Wide(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

// Hex keeps the command line away from any quoting on the way into this helper.
std::string FromHex(const char* hex) {
  std::string bytes;
  for (size_t i = 0; hex[i] != '\0' && hex[i + 1] != '\0'; i += 2) {
    const char pair[3] = {hex[i], hex[i + 1], '\0'};
    bytes.push_back(static_cast<char>(std::strtol(pair, nullptr, 16)));
  }
  return bytes;
}

int Hold(const char* name, DWORD access, DWORD share) {
  const HANDLE file =
      CreateFileW(Wide(name).c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "cannot hold %s\n", name);
    return 1;
  }
  std::printf("held\n");
  std::fflush(stdout);
  char line[16];
  (void)!std::fgets(line, sizeof line, stdin);
  CloseHandle(file);
  return 0;
}

int ReadOnly(const char* name, bool on) {
  const std::wstring wide = Wide(name);
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return 1;
  attributes = on ? (attributes | FILE_ATTRIBUTE_READONLY) : (attributes & ~FILE_ATTRIBUTE_READONLY);
  if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
  return SetFileAttributesW(wide.c_str(), attributes) ? 0 : 1;
}

int Attributes(const char* name, const char* hex) {
  const std::wstring wide = Wide(name);
  if (hex != nullptr && !SetFileAttributesW(wide.c_str(), static_cast<DWORD>(std::strtoul(hex, nullptr, 16)))) return 1;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return 1;
  std::printf("%lx\n", static_cast<unsigned long>(attributes));
  return 0;
}

int Rules(const char* name) {
  PACL rules = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  std::wstring wide = Wide(name);
  if (GetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &rules, nullptr,
                            &descriptor) != ERROR_SUCCESS) {
    return 1;
  }
  char* text = nullptr;
  if (!ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                            &text, nullptr)) {
    return 1;
  }
  std::printf("%s\n", text);
  LocalFree(text);
  LocalFree(descriptor);
  return 0;
}

int Run(const char* app, const char* hex) {
  const std::wstring application = Wide(app);
  std::wstring command_line = Wide(FromHex(hex));
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    std::fprintf(stderr, "cannot start %s\n", app);
    return 1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "hold") == 0) return Hold(argv[2], GENERIC_READ, 0);
  if (argc == 3 && std::strcmp(argv[1], "read") == 0) return Hold(argv[2], GENERIC_READ, FILE_SHARE_READ);
  if (argc == 3 && std::strcmp(argv[1], "write") == 0) {
    return Hold(argv[2], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  }
  if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "attributes") == 0) {
    return Attributes(argv[2], argc == 4 ? argv[3] : nullptr);
  }
  if (argc == 3 && std::strcmp(argv[1], "rules") == 0) return Rules(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "readonly") == 0) return ReadOnly(argv[2], std::strcmp(argv[3], "on") == 0);
  if (argc == 4 && std::strcmp(argv[1], "run") == 0) return Run(argv[2], argv[3]);
  std::fprintf(stderr,
               "usage: file_holder hold|read|write FILE | readonly FILE on|off | attributes FILE [HEX] | "
               "rules FILE | run APP HEX\n");
  return 2;
}
