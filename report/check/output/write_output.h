// vorrel-check's output: the check and repair results as text for people, and as JSON for
// programs (see docs/vorrel-check.md).
#pragma once

#include <functional>
#include <string_view>

#include "report/check/result/check_result.h"

namespace report::check {

// Where the output goes, piece after piece (the program's standard output). The output is
// handed over as it is made, never held whole: a result of millions of markers prints in
// pieces of tens of kilobytes.
using OutputSink = std::function<void(std::string_view)>;

// What vorrel-check prints for a check: its sections as text, ending with the verdict
// ("Nothing needs attention." or "2 problems need attention."), or the result as one JSON object.
void OutputText(const CheckResult& result, const OutputSink& sink);
void OutputJson(const CheckResult& result, const OutputSink& sink);

// What --fix did: one line per change and per thing left as it stands, then what the repaired
// template still needs. The JSON holds the check of the repaired template whole.
void OutputText(const FixResult& result, const OutputSink& sink);
void OutputJson(const FixResult& result, const OutputSink& sink);

}  // namespace report::check
