// A remark of the check: one sentence on a template, a data line or the run, and whether it is a problem.
#pragma once

#include <string>

namespace report::check {

// One remark in plain words. A problem is something to fix; anything else is a note.
struct Remark {
  bool problem = false;
  std::string text;
  bool operator==(const Remark&) const = default;
};

}  // namespace report::check
