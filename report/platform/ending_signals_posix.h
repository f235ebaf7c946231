// The signals that end a run, for the seam's POSIX files that clean up before the run ends.
#pragma once

#include <signal.h>

#include <iterator>

namespace report::platform {

// SIGXCPU comes at the soft CPU limit, with the hard one's SIGKILL soon after: the handlers set
// for these are quick and async-signal-safe.
inline constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGXCPU};
using EndingActions = struct sigaction[std::size(kEndingSignals)];

// Makes handler the action of every ending signal, with all of them held back while it runs, and
// keeps the actions it replaces in saved. A signal that the caller has us ignore (nohup) does not
// end the run, so it stays ignored.
// Example: CatchEndingSignals(Note, saved); ... RestoreEndingSignals(saved);
void CatchEndingSignals(void (*handler)(int), EndingActions& saved);
void RestoreEndingSignals(const EndingActions& saved);

// Ends the run as signal would have, by its default action, delivered once the handler that
// calls this returns (or at once outside a handler). Async-signal-safe.
void EndAsSignalled(int signal);

}  // namespace report::platform
