// Fuzz target: the walk's field lines through the index against the flat text filled line by line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "report/driver.h"
#include "report/field_text.h"
#include "report/fill_field.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/line_by_line.h"

namespace {

using fuzz::Check;

// Input: template RS line RS line ... (the lines are joined with "\r\n" into the data text).
void FuzzOne(fuzz::Input& input) {
  const std::string templ = input.Text();
  std::vector<std::string> lines;
  // No line holds a line end of its own, so that the data text has exactly these lines.
  while (!input.Empty()) lines.push_back(input.Text());
  for (std::string& line : lines) std::replace(line.begin(), line.end(), '\n', ' ');
  std::string data;
  for (size_t i = 0; i < lines.size(); ++i) data += (i == 0 ? "" : "\r\n") + lines[i];

  // The whole walk, tables and pictures included, against each line handed to its operation.
  fuzz::AllocationBound::Renew();
  const std::string walked = report::ApplyData(templ, data);
  bool whole = !fuzz::AllocationBound::Reached();
  fuzz::AllocationBound::Renew();
  std::string flat = testing_support::LineByLine(templ, data);
  whole = whole && !fuzz::AllocationBound::Reached();
  if (whole) Check(walked == flat, "the walk through the index gives the flat text's bytes");

  // Every line as a field line, with its fills; a key with "#" is filled flat and indexed again.
  fuzz::AllocationBound::Renew();
  const size_t longest = report::LongestMarkerName(data);
  std::string held = templ;
  auto text = std::make_unique<report::FieldText>(held, longest);
  flat = templ;
  for (const std::string& line : lines) {
    std::vector<report::MarkerFill> want;
    flat = report::FillField(flat, line, &want);
    if (!report::FieldText::Takes(line)) {
      held = text->Text();
      text.reset();
      held = report::FillField(held, line);
      text = std::make_unique<report::FieldText>(held, longest);
      continue;
    }
    std::vector<report::MarkerFill> got;
    text->Fill(line, &got);
    if (fuzz::AllocationBound::Reached()) return;
    Check(got.size() == want.size(), "as many fills as the flat filling");
    for (size_t i = 0; i < got.size(); ++i) {
      Check(got[i].marker == want[i].marker && got[i].count == want[i].count && got[i].done == want[i].done,
            "each fill as the flat filling's");
    }
  }
  const std::string indexed = text->Text();
  if (!fuzz::AllocationBound::Reached()) Check(indexed == flat, "the index gives the flat text's bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz::RunOne(data, size, FuzzOne); }
