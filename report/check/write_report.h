// The check result as text for people, and as JSON for programs (see docs/vorrel-check.md).
#pragma once

#include <string>

#include "report/check/check_result.h"

namespace report::check {

std::string ReportText(const CheckResult& result);
std::string ReportJson(const CheckResult& result);

}  // namespace report::check
