// Fuzz target: vorrel-check's repair on any template, which must end, keep the template's groups
// as it found them, and leave its own result as it is when it left nothing that needs attention.
#include <cstddef>
#include <cstdint>
#include <string>

#include "report/check/repair/fix_template.h"
#include "report/rules/rtf_lexer.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using fuzz::Check;

// Input: the template, whole.
void FuzzOne(fuzz::Input& input) {
  const std::string templ = input.Text();
  const report::check::FixResult fixed = report::check::FixTemplate("t.rtf", templ, "f.rtf");
  if (fuzz::AllocationBound::Reached()) return;
  // Joining moves markup but keeps it; rewriting a table or a picture adds whole groups only.
  Check(report::GroupBalance(fixed.fixed) == report::GroupBalance(templ), "the repair keeps the groups as they were");
  if (fixed.changes.empty()) Check(fixed.fixed == templ, "no change, the same bytes");
  // A template the repair could not mend whole may give a second run more to do.
  fuzz::AllocationBound::Renew();
  const report::check::FixResult again = report::check::FixTemplate("f.rtf", fixed.fixed, "g.rtf");
  if (fuzz::AllocationBound::Reached()) return;
  Check(report::GroupBalance(again.fixed) == report::GroupBalance(templ), "a second repair keeps the groups too");
  if (!report::check::NeedsAttention(fixed))
    Check(again.fixed == fixed.fixed, "a repaired template needs no further repair");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz::RunOne(data, size, FuzzOne); }
