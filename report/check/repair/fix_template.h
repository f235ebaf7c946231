// vorrel-check --fix: a template brought into the layout vorrel finds, and what that changed.
#pragma once

#include <string>
#include <string_view>

#include "report/check/diagnosis/check_template.h"
#include "report/check/result/check_result.h"

namespace report::check {

// Split markers joined, tables rewritten so that vorrel finds their row, picture markers given
// runs of their own; templ is taken over, so a template that needs nothing is not copied. Only
// what vorrel-check finds fault with changes: a template that already
// fills comes back byte for byte, and so does a repaired one. The names only label the result.
// With lines kNotCounted, for a report that shows no place of a template that needs nothing
// (the text report shows the changes and the problems left, the JSON every marker), such a
// template is checked without counting its lines.
FixResult FixTemplate(std::string_view template_name, std::string templ, std::string_view fixed_name,
                      Lines lines = Lines::kCounted);

}  // namespace report::check
