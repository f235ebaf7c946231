// The ending signals' handlers set and restored, one rule for the file seam and the program runs.
#include "report/platform/ending_signals_posix.h"

#include <cstddef>

namespace report::platform {

void CatchEndingSignals(void (*handler)(int), EndingActions& saved) {
  struct sigaction catching = {};
  catching.sa_handler = handler;
  sigemptyset(&catching.sa_mask);
  for (const int signal : kEndingSignals) sigaddset(&catching.sa_mask, signal);
  for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
    sigaction(kEndingSignals[i], nullptr, &saved[i]);
    if (saved[i].sa_handler != SIG_IGN) sigaction(kEndingSignals[i], &catching, nullptr);
  }
}

void RestoreEndingSignals(const EndingActions& saved) {
  for (size_t i = 0; i < std::size(kEndingSignals); ++i) sigaction(kEndingSignals[i], &saved[i], nullptr);
}

void EndAsSignalled(int signal) {
  struct sigaction plain = {};
  plain.sa_handler = SIG_DFL;
  sigaction(signal, &plain, nullptr);
  raise(signal);
}

}  // namespace report::platform
