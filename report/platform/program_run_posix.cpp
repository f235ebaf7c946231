// POSIX: another program started with fork and exec in a process group of its own.
#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iterator>

#include "report/platform/ending_signals_posix.h"
#include "report/platform/program_run.h"

namespace report::platform {
namespace {

EndingActions saved_actions;
// How often the wait looks at the program, the clock and the signals.
constexpr long kPollNanoseconds = 20'000'000;

// Set by the handler, read by the code it interrupted: the signal that came, and the group to
// end at once. The folder itself is removed outside the handler, which may not walk folders.
volatile sig_atomic_t pending_signal = 0;
volatile pid_t running_group = 0;
const std::string* current_folder = nullptr;

void NoteSignal(int signal) {
  pending_signal = signal;
  if (const pid_t group = running_group; group > 0) kill(-group, SIGKILL);
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  remove(path);
  return 0;
}

// Removes the folder and all it holds, deepest first, never following a link out of it.
void RemoveTree(const std::string& folder) { nftw(folder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }

// After a signal that ends the run: the folder goes, then the run ends as the signal would.
void EndIfSignalled() {
  const int signal = pending_signal;
  if (signal == 0 || current_folder == nullptr) return;
  RemoveTree(*current_folder);
  current_folder = nullptr;
  RestoreEndingSignals(saved_actions);
  EndAsSignalled(signal);
  _exit(128 + signal);  // only if the signal was blocked by whoever started us
}

bool IsProgram(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

void Pause() {
  const timespec pause = {0, kPollNanoseconds};
  nanosleep(&pause, nullptr);
}

double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

std::string FindProgram(std::string_view name, std::string_view) {
  const char* path = std::getenv("PATH");
  const std::string_view folders = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    const size_t end = std::min(folders.find(':', start), folders.size());
    // An empty entry stands for the current folder, as for the shell.
    const std::string_view folder = end > start ? folders.substr(start, end - start) : ".";
    std::string candidate = FullName(std::string(folder) + "/" + std::string(name));
    if (!candidate.empty() && IsProgram(candidate)) return candidate;
    start = end + 1;
  }
  return "";
}

std::string FullName(std::string_view name) {
  if (name.starts_with("/")) return std::string(name);
  char here[PATH_MAX];
  if (getcwd(here, sizeof here) == nullptr) return "";
  std::string full = here;
  if (!full.ends_with("/")) full += "/";
  return full + std::string(name);
}

PrivateFolder::PrivateFolder() {
  pending_signal = 0;
  CatchEndingSignals(NoteSignal, saved_actions);
  const char* temporary = std::getenv("TMPDIR");
  std::string pattern = std::string(temporary != nullptr && *temporary == '/' ? temporary : "/tmp");
  if (!pattern.ends_with("/")) pattern += "/";
  pattern += "vorrel-XXXXXX";
  // mkdtemp makes it with mode 0700.
  if (mkdtemp(pattern.data()) != nullptr) name_ = pattern + "/";
  current_folder = &name_;
  EndIfSignalled();
}

PrivateFolder::~PrivateFolder() {
  if (!name_.empty()) RemoveTree(name_);
  EndIfSignalled();
  current_folder = nullptr;
  RestoreEndingSignals(saved_actions);
}

ProgramOutcome RunProgram(std::string_view program, const std::vector<std::string>& arguments, int seconds) {
  const std::string path(program);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  // The child says through this pipe why exec failed; a successful exec closes it unwritten.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return {};
  const pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    return {};
  }
  if (child == 0) {
    setpgid(0, 0);
    for (const int signal : kEndingSignals) {
      struct sigaction plain = {};
      plain.sa_handler = SIG_DFL;
      struct sigaction old = {};
      sigaction(signal, nullptr, &old);
      if (old.sa_handler != SIG_IGN) sigaction(signal, &plain, nullptr);
    }
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    execv(path.c_str(), argv.data());
    const int error = errno;
    (void)!write(report[1], &error, sizeof error);
    _exit(127);
  }
  // Both sides set the group, so that it stands whichever runs first.
  setpgid(child, child);
  running_group = child;
  if (pending_signal != 0) kill(-child, SIGKILL);
  close(report[1]);
  int exec_error = 0;
  const bool not_started = read(report[0], &exec_error, sizeof exec_error) == sizeof exec_error;
  close(report[0]);

  ProgramOutcome outcome{ProgramEnd::kExited, 0};
  const double deadline = Now() + seconds;
  for (;;) {
    siginfo_t info = {};
    // WNOWAIT leaves the child unreaped, so its group's number cannot be reused before the
    // rest of the group is ended.
    if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child) {
      break;
    }
    if (outcome.end != ProgramEnd::kTimedOut && Now() > deadline) {
      outcome.end = ProgramEnd::kTimedOut;
      kill(-child, SIGKILL);
    }
    Pause();
  }
  kill(-child, SIGKILL);
  running_group = 0;
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (not_started) outcome.end = ProgramEnd::kNotStarted;
  if (outcome.end == ProgramEnd::kExited) outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  EndIfSignalled();
  return outcome;
}

}  // namespace report::platform
