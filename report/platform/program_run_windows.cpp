// Windows: another program started with CreateProcessW inside a job that ends all it starts.
#include <windows.h>

#include <string>

#include "report/platform/program_run.h"
#include "report/platform/text_windows.h"

namespace report::platform {
namespace {

// What a console program stopped by Ctrl+C ends with, as the file seam's replacement does.
constexpr UINT kStoppedExitCode = 0xC000013A;
// How long a console event waits for the ended program to let go of the folder.
constexpr DWORD kLetGoMilliseconds = 5000;

// The folder and the running job that a console event ends: the handler runs on a thread of
// its own, so they change only under the lock.
CRITICAL_SECTION pending_lock;
std::wstring pending_folder;
HANDLE running_job = nullptr;
HANDLE running_process = nullptr;

std::wstring Environment(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return L"";
  std::wstring value(size, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), size));
  return value;
}

bool IsFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring InFolder(std::wstring folder, const std::wstring& name) {
  if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"')
    folder = folder.substr(1, folder.size() - 2);
  if (folder.empty()) return L"";
  if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
  return folder + name;
}

// Removes the folder and all it holds; a link or junction inside is removed, not followed.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring entry = found.cFileName;
      if (entry == L"." || entry == L"..") continue;
      const std::wstring path = folder + entry;
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        SetFileAttributesW(path.c_str(), found.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
      }
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        DeleteFileW(path.c_str());
      } else if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        RemoveDirectoryW(path.c_str());
      } else {
        RemoveTree(path + L"\\");
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(folder.c_str());
}

BOOL WINAPI EndAndRemove(DWORD) {
  EnterCriticalSection(&pending_lock);
  if (running_job != nullptr) {
    TerminateJobObject(running_job, kStoppedExitCode);
    WaitForSingleObject(running_process, kLetGoMilliseconds);
  }
  if (!pending_folder.empty()) RemoveTree(pending_folder);
  // Ends the run with the lock held, so that the main thread changes nothing meanwhile.
  ExitProcess(kStoppedExitCode);
}

void Lock() {
  static const bool ready = [] {
    InitializeCriticalSection(&pending_lock);
    return true;
  }();
  (void)ready;
  EnterCriticalSection(&pending_lock);
}

void Unlock() { LeaveCriticalSection(&pending_lock); }

// One argument as the C runtime's rule splits a command line: quoted when it holds a space, a
// tab or a quote, with backslashes doubled before a quote and at the end.
void AppendArgument(std::wstring& line, const std::wstring& argument) {
  if (!line.empty()) line += L' ';
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

}  // namespace

std::string FindProgram(std::string_view name, std::string_view install_folder) {
  const std::wstring file = WideFromUtf8(std::string(name) + ".exe");
  const std::wstring path = Environment(L"PATH");
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find(L';', start), path.size());
    const std::wstring candidate = InFolder(path.substr(start, end - start), file);
    if (!candidate.empty() && IsFile(candidate)) return Utf8FromWide(candidate);
    start = end + 1;
  }
  const std::wstring installed = WideFromUtf8(std::string(install_folder)) + L"\\" + file;
  for (const wchar_t* root : {L"ProgramW6432", L"ProgramFiles", L"ProgramFiles(x86)"}) {
    const std::wstring candidate = InFolder(Environment(root), installed);
    if (!candidate.empty() && IsFile(candidate)) return Utf8FromWide(candidate);
  }
  return "";
}

std::string FullName(std::string_view name) {
  const std::wstring wide = WideFromUtf8(name);
  if (wide.empty()) return "";
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return "";
  std::wstring full(size, L'\0');
  full.resize(GetFullPathNameW(wide.c_str(), size, full.data(), nullptr));
  return Utf8FromWide(full);
}

// The user's own temporary folder (under the profile) is closed to other users already.
PrivateFolder::PrivateFolder() {
  wchar_t temporary[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
  if (length == 0 || length > MAX_PATH) return;
  const std::wstring base = std::wstring(temporary, length) + L"vorrel-" + std::to_wstring(GetCurrentProcessId());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring folder = base + L"-" + std::to_wstring(attempt);
    if (CreateDirectoryW(folder.c_str(), nullptr)) {
      Lock();
      pending_folder = folder + L"\\";
      Unlock();
      SetConsoleCtrlHandler(EndAndRemove, TRUE);
      name_ = Utf8FromWide(pending_folder);
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) return;
  }
}

PrivateFolder::~PrivateFolder() {
  if (name_.empty()) return;
  Lock();
  RemoveTree(pending_folder);
  pending_folder.clear();
  Unlock();
  SetConsoleCtrlHandler(EndAndRemove, FALSE);
}

ProgramOutcome RunProgram(std::string_view program, const std::vector<std::string>& arguments, int seconds) {
  const std::wstring path = WideFromUtf8(program);
  std::wstring line;
  AppendArgument(line, path);
  for (const std::string& argument : arguments) AppendArgument(line, WideFromUtf8(argument));

  const HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return {};
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  // Whatever the program starts belongs to the job and ends with it, and with us.
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);

  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  const HANDLE null = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                  OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = startup.hStdOutput = startup.hStdError = null;
  PROCESS_INFORMATION started = {};
  const BOOL ok = CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED | CREATE_NO_WINDOW,
                                 nullptr, nullptr, &startup, &started);
  if (null != INVALID_HANDLE_VALUE) CloseHandle(null);
  if (!ok) {
    CloseHandle(job);
    return {};
  }
  AssignProcessToJobObject(job, started.hProcess);
  Lock();
  running_job = job;
  running_process = started.hProcess;
  Unlock();
  ResumeThread(started.hThread);
  CloseHandle(started.hThread);

  ProgramOutcome outcome{ProgramEnd::kExited, 0};
  if (WaitForSingleObject(started.hProcess, static_cast<DWORD>(seconds) * 1000) != WAIT_OBJECT_0) {
    outcome.end = ProgramEnd::kTimedOut;
  }
  Lock();
  TerminateJobObject(job, 1);
  WaitForSingleObject(started.hProcess, kLetGoMilliseconds);
  running_job = nullptr;
  running_process = nullptr;
  Unlock();
  DWORD code = 0;
  if (outcome.end == ProgramEnd::kExited && GetExitCodeProcess(started.hProcess, &code)) {
    outcome.exit_code = static_cast<int>(code);
  }
  CloseHandle(started.hProcess);
  CloseHandle(job);
  return outcome;
}

}  // namespace report::platform
