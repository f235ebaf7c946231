// Runs the data file over the template in memory, with vorrel's own walk, and says what each line did.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/check/result/check_result.h"

namespace report::check {

// True when text holds bytes from 128 up and they all form UTF-8 sequences.
bool LooksLikeUtf8(std::string_view text);

// The run of data over templ, line by line, then what the report would hold. Picture
// files are read from their paths as vorrel reads them. A line that fills nothing because
// its marker is among the split ones (split: each as typed, once) says so; one whose ","
// makes a list where the template's markers have only the plain "#KEY#" says that. Example:
// over a template holding #AMOUNT#, the line AMOUNT:1.250,00 is a problem naming #AMOUNT#
// and the escape \'2c. The run takes templ as its report text, as vorrel does.
RunCheck CheckRun(std::string templ, std::string_view data, const MarkerList& markers,
                  const std::vector<std::string>& split);

}  // namespace report::check
