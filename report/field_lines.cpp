// The walk's lines, through the index while they run on, flat where it cannot serve.
#include "report/field_lines.h"

#include <algorithm>
#include <new>
#include <utility>

#include "report/driver.h"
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

// The run's lines that begin before end done flat, on the text as it was when the run began.
void FieldLines::Replay(size_t end) {
  text_.reset();
  const std::string_view run = data_.substr(run_first_);
  size_t following = DataLineCount(run);  // the lines from the one read next on
  std::vector<std::string_view> table;    // a table line and its rows
  for (DataLineReader lines(run); lines.HasMore();) {
    const std::string_view line = lines.Next();
    --following;
    if (Offset(line) >= end) break;
    // A table's rows follow it and are passed over with it, as the walk does.
    const LineKind kind = KindOf(line);
    if (kind == LineKind::kField) FillFlat(line, nullptr);
    if (kind != LineKind::kTable && kind != LineKind::kPicture) continue;
    const size_t rows = kind == LineKind::kTable ? TableRowsAfter(line, following) : 0;
    following -= rows;
    size_t read = 0;  // rows read
    try {
      table.assign(1, line);
      while (read < rows) {
        const std::string_view row = lines.Next();
        ++read;
        table.push_back(row);
      }
      ApplyLine(templ_, table, 0, ReadLine(table, 0), nullptr);
    } catch (const std::bad_alloc&) {
      // Out of memory the line does nothing, as in the walk; its rows are passed over still.
      for (; read < rows; ++read) lines.Next();
    }
  }
}

// Opens a run at line when none is open and the walk is not flat.
void FieldLines::Open(std::string_view line) {
  if (flat_ || text_) return;
  if (FieldText::LeastFootprint(templ_) > std::max(kLeastFootprintBound, templ_.size())) {
    // A text of millions of short stretches would outgrow the bound before the first line: the
    // walk goes flat at once instead of building the index to give it up.
    flat_ = true;
    return;
  }
  try {
    if (!longest_known_) {
      longest_ = LongestMarkerName(data_);
      longest_known_ = true;
    }
    text_ = std::make_unique<FieldText>(templ_, longest_);
    run_first_ = Offset(line);
  } catch (const std::bad_alloc&) {
    text_.reset();  // this line is done flat; the next one tries again
  }
}

// An index grown past its bound is written back, and the walk goes on flat.
void FieldLines::Bound() {
  if (text_->Footprint() > std::max(kLeastFootprintBound, text_->Length())) {
    WriteBack();
    flat_ = true;
  }
}

void FieldLines::Fill(std::string_view line, std::vector<MarkerFill>* fills) {
  if (FieldText::Takes(line)) Open(line);
  if (text_ && FieldText::Takes(line)) {
    const size_t fills_before = fills != nullptr ? fills->size() : 0;
    try {
      text_->Fill(line, fills);
      run_last_ = Offset(line);
      Bound();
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

// A table or picture line: through the index, which may leave the line to the flat text (false
// from indexed, having changed nothing), or run out of memory (the run's lines before it again,
// flat); then flat, with seen as it was.
template <typename Seen, typename Indexed, typename Flat>
void FieldLines::Operation(std::string_view line, Seen* seen, Indexed indexed, Flat flat) {
  Open(line);
  if (text_) {
    try {
      if (indexed(*text_)) {
        run_last_ = Offset(line);
        Bound();
        return;
      }
      if (seen != nullptr) *seen = Seen();
    } catch (const std::bad_alloc&) {
      if (seen != nullptr) *seen = Seen();
      Replay(Offset(line));
    }
  }
  Flush();
  templ_ = flat(std::move(templ_));
}

void FieldLines::Table(std::string_view line, std::string_view name, std::span<const std::string_view> rows,
                       TableSeen* seen) {
  Operation(
      line, seen, [&](FieldText& text) { return text.Table(name, rows, seen); },
      [&](std::string templ) { return ExpandTable(std::move(templ), name, rows, seen); });
}

void FieldLines::Picture(std::string_view line, std::string_view name, std::string_view path, PictureSeen* seen) {
  Operation(
      line, seen, [&](FieldText& text) { return text.Picture(name, path, seen); },
      [&](std::string templ) { return EmbedPicture(std::move(templ), name, path, seen); });
}

void FieldLines::Flush() {
  given_up_known_ = false;  // another operation may change the text
  WriteBack();
}

void FieldLines::WriteBack() {
  if (!text_) return;
  try {
    text_->DropIndex();
    std::string text = text_->Text();
    text_.reset();
    templ_ = std::move(text);
  } catch (const std::bad_alloc&) {
    Replay(run_last_ + 1);  // lines begin at least a byte apart
  }
}

}  // namespace report
