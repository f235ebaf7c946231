// The repair in four steps, each on the text the one before left; what each step did is told
// at its place in the template as given.
#include "report/check/repair/fix_template.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "report/check/diagnosis/check_template.h"
#include "report/check/reading/places.h"
#include "report/check/reading/writer_quirks.h"
#include "report/check/repair/fix_steps.h"

namespace report::check {

namespace {

FixStep (*const kSteps[])(std::string_view) = {MendWriterQuirks, JoinSplitMarkers, RewriteTables, GivePicturesRuns};

// Passes over the steps; real templates need one, and one more finds nothing to do.
constexpr int kMostPasses = 4;

bool AnyFaulty(const TableList& tables) {
  for (size_t i = 0; i < tables.size(); ++i) {
    if (ProblemCount(RemarksOf(tables[i])) > 0) return true;
  }
  return false;
}

bool AnyFaulty(const PictureList& pictures) {
  for (size_t i = 0; i < pictures.size(); ++i) {
    if (ProblemCount(RemarksOf(pictures, pictures[i])) > 0) return true;
  }
  return false;
}

}  // namespace

FixResult FixTemplate(std::string_view template_name, std::string templ, std::string_view fixed_name, Lines lines) {
  FixResult result;
  result.template_name = std::string(template_name);
  result.fixed_name = std::string(fixed_name);
  // The template as it stands tells which steps have anything to do: a template that already
  // fills is read once and handed back as it is. Joined markers may bring tables and pictures
  // to light, so after a join every step runs.
  CheckResult before = CheckTemplate(fixed_name, templ, std::nullopt, std::nullopt, Stage::kAfterFix, lines);
  // Each writer's quirk, split marker and faulty table or picture is a problem of the check, so
  // a template without problems needs no step, and its text is not searched again.
  if (ProblemCount(before) == 0) {
    result.check = std::move(before);
    result.fixed = std::move(templ);
    return result;
  }
  // A template with problems is checked with its lines counted: its problems are shown at their
  // places.
  if (lines == Lines::kNotCounted)
    before = CheckTemplate(fixed_name, templ, std::nullopt, std::nullopt, Stage::kAfterFix);
  const bool quirks =
      MayHoldWriterQuirks(templ) && (!FindListTextWithMarkers(templ).empty() || !FindEncodedMarkers(templ).empty());
  const bool joins = quirks || !before.split_markers.empty();
  const bool tables = joins || AnyFaulty(before.tables);
  const bool wanted[std::size(kSteps)] = {quirks, joins, tables, tables || AnyFaulty(before.pictures)};
  if (std::none_of(std::begin(wanted), std::end(wanted), [](bool step) { return step; })) {
    result.check = std::move(before);
    result.fixed = std::move(templ);
    return result;
  }

  const std::string original = templ;
  const Places places(original);
  // Each step's notes are at offsets of the text it was given; the edits of the steps before
  // lead them back to the template.
  std::vector<OffsetsBefore> done;
  const auto tell = [&](const std::vector<StepNote>& notes, std::vector<FixNote>& into) {
    for (const StepNote& note : notes) {
      size_t offset = note.offset;
      for (auto edits = done.rbegin(); edits != done.rend(); ++edits) offset = edits->Of(offset);
      into.push_back({places.At(static_cast<int64_t>(offset)), note.text});
    }
  };
  // A step can give an earlier one something to do (a picture marker given a run of its own
  // can let a table be rewritten), so the steps run again while they change the text. What
  // is left is what the last pass left.
  std::string text = std::move(templ);
  for (int pass = 0; pass < kMostPasses; ++pass) {
    bool changed = false;
    result.left.clear();
    for (size_t i = 0; i < std::size(kSteps); ++i) {
      if (pass == 0 && !wanted[i]) continue;
      FixStep made = kSteps[i](text);
      tell(made.changes, result.changes);
      tell(made.left, result.left);
      if (!made.edits.empty()) {
        text = ApplyEdits(text, made.edits);
        changed = true;
      }
      done.emplace_back(made.edits);
    }
    if (!changed) break;
  }
  const bool changed = text != original;
  result.check =
      changed ? CheckTemplate(fixed_name, text, std::nullopt, std::nullopt, Stage::kAfterFix) : std::move(before);
  result.fixed = std::move(text);
  return result;
}

}  // namespace report::check
