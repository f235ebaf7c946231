// Running another program to its end: finding it, a private folder for it, a time limit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace report::platform {

// The full name of the program `name` as the system would start it, or empty when there is
// none: natively the first executable file of that name in a folder of PATH; on Windows the
// first `name`.exe in a folder of PATH, then under install_folder inside %ProgramW6432%, then
// %ProgramFiles% and %ProgramFiles(x86)% (a 32-bit program sees the x86 folder in the first two of
// these; a 64-bit one the 64-bit folder, and the x86 folder only in the last).
// FindProgram("soffice", "LibreOffice\\program") is "/usr/bin/soffice" on Debian with LibreOffice,
// "C:\\Program Files\\LibreOffice\\program\\soffice.exe" on Windows.
std::string FindProgram(std::string_view name, std::string_view install_folder);

// The name as a full path from the root, for handing to another program whose current folder
// and option rules are not ours: "-a.odt" in /home/ann is "/home/ann/-a.odt". Empty when the
// current folder cannot be had. Names are as the file-system seam takes them.
std::string FullName(std::string_view name);

// The folder as a file URL that another program reads as that folder: "/tmp/a b" is
// "file:///tmp/a%20b", "C:\\Temp\\x" is "file:///C:/Temp/x".
std::string FolderUrl(std::string_view folder);

// A folder of its own under the system's folder for temporary files, that only this user may
// enter, made by the constructor (name() is empty when it could not be) and removed with all
// it holds by the destructor. While it exists, the signals that end a run (SIGTERM, SIGINT,
// SIGHUP, SIGQUIT, SIGXCPU natively; a console's Ctrl+C, Ctrl+Break or close on Windows) end the
// program RunProgram runs, remove the folder and then end the run as the signal would (natively
// by the signal itself once the folder is gone; on Windows with STATUS_CONTROL_C_EXIT). A signal
// ignored when the folder was made (nohup) stays ignored. One at a time.
class PrivateFolder {
 public:
  PrivateFolder();
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  // The folder's full name with a separator at its end: "/tmp/vorrel-Xa3kQ1/".
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

enum class ProgramEnd {
  kExited,      // it ended by itself: exit_code says how
  kTimedOut,    // it ran past the time limit and was ended, with all it started
  kNotStarted,  // the system could not start it
};
struct ProgramOutcome {
  ProgramEnd end = ProgramEnd::kNotStarted;
  int exit_code = 0;
};

// Runs program (a full name, as FindProgram gives) with the arguments, each handed over as it is
// (no shell), with no input and its output thrown away, and waits for it. It runs in a group of
// its own (a process group natively, a job on Windows): whatever is left of the group when it
// ends is ended with it, and past `seconds` the whole group is ended. Within a PrivateFolder's
// life, a signal that ends the run ends the group first. RunProgram("/bin/true", {}, 60) is
// {kExited, 0}.
ProgramOutcome RunProgram(std::string_view program, const std::vector<std::string>& arguments, int seconds);

}  // namespace report::platform
