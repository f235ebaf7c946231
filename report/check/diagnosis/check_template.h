// The whole check of a template text, and with data the simulated run, as one result.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "report/check/result/check_result.h"

namespace report::check {

// data is the data file's text when one was given. The names only label the result.
CheckResult CheckTemplate(std::string_view template_name, std::string_view templ,
                          const std::optional<std::string>& data_name, std::optional<std::string_view> data);

}  // namespace report::check
