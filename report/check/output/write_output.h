// vorrel-check's output: the check and repair results as text for people, and as JSON for
// programs (see docs/vorrel-check.md).
#pragma once

#include <string>

#include "report/check/result/check_result.h"

namespace report::check {

// What vorrel-check prints for a check: its sections as text, ending with the verdict
// ("Nothing needs attention." or "2 problems need attention."), or the result as one JSON object.
std::string OutputText(const CheckResult& result);
std::string OutputJson(const CheckResult& result);

// What --fix did: one line per change and per thing left as it stands, then what the repaired
// template still needs. The JSON holds the check of the repaired template whole.
std::string OutputText(const FixResult& result);
std::string OutputJson(const FixResult& result);

}  // namespace report::check
