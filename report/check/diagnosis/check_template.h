// The whole check of a template text, and with data the simulated run, as one result.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "report/check/result/check_result.h"

namespace report::check {

// Whom the result speaks to. Before --fix, a template with no "{\rtlch" group (as every word
// processor tried writes them) gets one problem saying that its tables need --fix, in place of
// each table's account of what its RTF lacks; after --fix, what is left is told table by table.
enum class Stage { kBeforeFix, kAfterFix };

// Whether a check's places are lines and columns, or byte offsets alone (line and column 0),
// for a result of which only the counts are read or shown: a long template's lines are then
// not counted.
enum class Lines { kCounted, kNotCounted };

// data is the data file's text when one was given. The names only label the result.
CheckResult CheckTemplate(std::string_view template_name, std::string_view templ,
                          const std::optional<std::string>& data_name, std::optional<std::string_view> data,
                          Stage stage = Stage::kBeforeFix, Lines lines = Lines::kCounted);

// The same with the template handed over: the simulated run takes it as its report text in
// place of a copy, so that a long template is held once while the run's index grows.
CheckResult CheckTemplate(std::string_view template_name, std::string&& templ,
                          const std::optional<std::string>& data_name, std::optional<std::string_view> data);

}  // namespace report::check
