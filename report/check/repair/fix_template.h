// vorrel-check --fix: a template brought into the layout vorrel finds, and what that changed.
#pragma once

#include <string>
#include <string_view>

#include "report/check/result/check_result.h"

namespace report::check {

// Split markers joined, tables rewritten so that vorrel finds their row, picture markers given
// runs of their own; templ is taken over, so a template that needs nothing is not copied. Only
// what vorrel-check finds fault with changes: a template that already
// fills comes back byte for byte, and so does a repaired one. The names only label the result.
FixResult FixTemplate(std::string_view template_name, std::string templ, std::string_view fixed_name);

}  // namespace report::check
