// vorrel's entry: fills a template from a data file and writes the report; exit code 0 always.
#include "report/driver.h"
#include "report/platform/command_line.h"
#include "report/platform/memory.h"

int main(int argc, char** argv) {
  report::platform::GiveLargeBlocksBack();
  // Hosts that start vorrel rely on exit code 0 whatever happened.
  try {
    report::RunReport(report::platform::ProgramArguments(argc, argv));
  } catch (...) {
  }
  return 0;
}
