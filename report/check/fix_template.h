// vorrel-check --fix: a template brought into the layout vorrel finds, and what that changed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report/check/check_result.h"

namespace report::check {

// One line of the repair's account: a place in the template as given, and what happened there.
struct FixNote {
  Place at;
  std::string text;
};

struct FixResult {
  std::string template_name;
  std::string fixed_name;
  std::string fixed;             // the repaired template's text
  std::vector<FixNote> changes;  // what was changed, in file order of each step
  std::vector<FixNote> left;     // what needs fixing but was left as it stands, and why
  CheckResult check;             // the repaired template checked, as vorrel-check FIXED checks it
};

// Split markers joined, tables rewritten so that vorrel finds their row, picture markers given
// runs of their own; templ is taken over, so a template that needs nothing is not copied. Only
// what vorrel-check finds fault with changes: a template that already
// fills comes back byte for byte, and so does a repaired one. The names only label the result.
FixResult FixTemplate(std::string_view template_name, std::string templ, std::string_view fixed_name);

// True when the repaired template still has a problem, or something was left as it stands.
bool NeedsAttention(const FixResult& result);

}  // namespace report::check
