// The check and repair results as text for people, and as JSON for programs (see docs/vorrel-check.md).
#pragma once

#include <string>

#include "report/check/result/check_result.h"

namespace report::check {

std::string ReportText(const CheckResult& result);
std::string ReportJson(const CheckResult& result);

// What --fix did: one line per change and per thing left as it stands, then what the repaired
// template still needs. The JSON holds the check of the repaired template whole.
std::string FixReportText(const FixResult& result);
std::string FixReportJson(const FixResult& result);

}  // namespace report::check
