// The walk's field lines, through the index while they run on, flat where it cannot serve.
#include "report/field_lines.h"

#include <algorithm>
#include <new>
#include <utility>

#include "report/rules/data_lines.h"

namespace report {
namespace {

// What the index may hold besides the text before it is given up: as much as the text itself,
// and never less than this.
constexpr size_t kLeastFootprintBound = size_t{64} << 20;

}  // namespace

void FieldLines::FillFlat(std::string_view line, std::vector<MarkerFill>* fills) {
  if (flat_) {
    FillOnFlatText(line, fills);
  } else {
    templ_ = FillField(std::move(templ_), line, fills);
  }
}

// Lines that give up on a text of gigabytes, at the 2^31-1 byte bound or for want of memory,
// would each read most of it to learn so again. A line whose first replacement was given up left
// the text, and the memory it holds, as they were: while nothing changes the text, a line with the
// same first marker and a value at least as long asks for at least as much, and gives up too.
void FieldLines::FillOnFlatText(std::string_view line, std::vector<MarkerFill>* fills) {
  std::string marker;
  std::string_view value;
  if (!FieldLineMarkers(line).Next(marker, value)) return;
  if (given_up_known_ && marker == given_up_marker_ && value.size() >= given_up_value_) {
    if (fills != nullptr) fills->push_back({marker, 0, false});
    return;
  }
  std::vector<MarkerFill>& made = fills != nullptr ? *fills : line_fills_;
  const size_t first = made.size();
  templ_ = FillField(std::move(templ_), line, &made);
  for (size_t i = first; i < made.size(); ++i) {
    if (made[i].done && made[i].count > 0) given_up_known_ = false;
  }
  if (made.size() > first && !made[first].done) {
    given_up_marker_ = marker;
    given_up_value_ = value.size();
    given_up_known_ = true;
  }
  line_fills_.clear();
}

// The run's lines that begin before end filled flat, on the text as it was when the run began.
void FieldLines::Replay(size_t end) {
  text_.reset();
  for (DataLineReader lines(data_.substr(run_first_)); lines.HasMore();) {
    const std::string_view line = lines.Next();
    if (Offset(line) >= end) break;
    // Only field lines, comments and empty lines stand in a run; the first are filled.
    if (KindOf(line) == LineKind::kField) FillFlat(line, nullptr);
  }
}

void FieldLines::Fill(std::string_view line, std::vector<MarkerFill>* fills) {
  if (!flat_ && !text_ && FieldText::Takes(line) &&
      FieldText::LeastFootprint(templ_) > std::max(kLeastFootprintBound, templ_.size())) {
    // A text of millions of short stretches would outgrow the bound before the first line: the
    // walk goes flat at once instead of building the index to give it up.
    flat_ = true;
  }
  if (!flat_ && !text_ && FieldText::Takes(line)) {
    try {
      if (!longest_known_) {
        longest_ = LongestMarkerName(data_);
        longest_known_ = true;
      }
      text_ = std::make_unique<FieldText>(templ_, longest_);
      run_first_ = Offset(line);
    } catch (const std::bad_alloc&) {
      text_.reset();  // this line is filled flat; the next one tries again
    }
  }
  if (text_ && FieldText::Takes(line)) {
    const size_t fills_before = fills != nullptr ? fills->size() : 0;
    try {
      text_->Fill(line, fills);
      run_last_ = Offset(line);
      if (text_->Footprint() > std::max(kLeastFootprintBound, text_->Length())) {
        WriteBack();
        flat_ = true;
      }
      return;
    } catch (const std::bad_alloc&) {
      // The run again, flat, up to the line before this one; then this one, flat as well.
      if (fills != nullptr) fills->resize(fills_before);
      Replay(Offset(line));
    }
  }
  WriteBack();
  FillFlat(line, fills);
}

void FieldLines::Flush() {
  given_up_known_ = false;  // another operation may change the text
  WriteBack();
}

void FieldLines::WriteBack() {
  if (!text_) return;
  try {
    std::string text = text_->Text();
    text_.reset();
    templ_ = std::move(text);
  } catch (const std::bad_alloc&) {
    Replay(run_last_ + 1);  // lines begin at least a byte apart
  }
}

}  // namespace report
