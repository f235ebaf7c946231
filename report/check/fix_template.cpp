// The repair in three steps, each on the text the one before left; what each step did is told
// at its place in the template as given.
#include "report/check/fix_template.h"

#include <utility>

#include "report/check/check_template.h"
#include "report/check/fix_steps.h"
#include "report/check/template_markers.h"

namespace report::check {

FixResult FixTemplate(std::string_view template_name, std::string_view templ, std::string_view fixed_name) {
  FixResult result;
  result.template_name = std::string(template_name);
  result.fixed_name = std::string(fixed_name);
  const Places places(templ);
  // Each step's notes are at offsets of the text it was given; the edits of the steps before
  // lead them back to the template.
  std::vector<std::vector<TextEdit>> done;
  const auto tell = [&](const std::vector<StepNote>& notes, std::vector<FixNote>& into) {
    for (const StepNote& note : notes) {
      size_t offset = note.offset;
      for (auto edits = done.rbegin(); edits != done.rend(); ++edits) offset = OffsetBefore(*edits, offset);
      into.push_back({places.At(static_cast<int64_t>(offset)), note.text});
    }
  };
  std::string text(templ);
  for (FixStep (*step)(std::string_view) : {JoinSplitMarkers, RewriteTables, GivePicturesRuns}) {
    FixStep made = step(text);
    tell(made.changes, result.changes);
    tell(made.left, result.left);
    if (!made.edits.empty()) text = ApplyEdits(text, made.edits);
    done.push_back(std::move(made.edits));
  }
  result.check = CheckTemplate(fixed_name, text, std::nullopt, std::nullopt);
  result.fixed = std::move(text);
  return result;
}

bool NeedsAttention(const FixResult& result) { return ProblemCount(result.check) > 0 || !result.left.empty(); }

}  // namespace report::check
