// The walk's lines: done through a FieldText while they follow one another, flat otherwise.
//
// The first field, table or picture line of a run indexes the text (a FieldText); the lines after
// it are done there, and the text is written back into templ only at the end, or when a line is
// for the flat text. Whatever the index cannot do is done as before, by FillField, ExpandTable or
// EmbedPicture on the flat text, so the text is the same bytes:
// - a key holding "#", or a table or picture the index leaves to the flat text
//   (FieldText::Table, FieldText::Picture): the text is written back and that line done flat;
// - exhausted memory in the index or in writing the text back: the index is dropped, and the
//   run's lines (a table's with its rows) are done flat again on the text as it was when the run
//   began, so the text is the one the last line completed left, and the failed line goes on as
//   its operation does on the flat text;
// - an index grown past the text's length (and a floor), as values that multiply their own
//   markers make it: the text is written back and the rest of the walk is filled flat, so memory
//   stays near the text's size. There a line whose first replacement is given up (it would
//   pass 2^31-1 bytes, or memory ran out) leaves the text as it was; while no line changes the
//   text, a line with that same first marker and a value at least as long gives up too, without
//   reading the text again.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/embed_picture.h"
#include "report/expand_table.h"
#include "report/field_text.h"
#include "report/fill_field.h"

namespace report {

class FieldLines {
 public:
  // templ is the text the walk works on; data is the data text, which must outlive this object.
  // templ is changed only by Fill and Flush while a run is open.
  FieldLines(std::string& templ, std::string_view data) : templ_(templ), data_(data) {}

  // Fills line, a field line of the data text (a view into it), into the text as FillField
  // would, fills included. Lets no std::bad_alloc through: out of memory, the line stops
  // before its failed replacement.
  void Fill(std::string_view line, std::vector<MarkerFill>* fills = nullptr);

  // Expands the table name of line, a table line of the data text (a view into it), with rows
  // into the text as ExpandTable would, telling seen the same. Lets no std::bad_alloc through:
  // out of memory, the text is what ExpandTable leaves.
  void Table(std::string_view line, std::string_view name, std::span<const std::string_view> rows,
             TableSeen* seen = nullptr);

  // Embeds the picture file at path in place of name's markers, for line, a picture line of the
  // data text (a view into it), as EmbedPicture would, telling seen the same. Lets no
  // std::bad_alloc through: out of memory, the text is what EmbedPicture leaves.
  void Picture(std::string_view line, std::string_view name, std::string_view path, PictureSeen* seen = nullptr);

  // Writes the text as the lines so far made it into templ, closing the run. Lets no
  // std::bad_alloc through.
  void Flush();

 private:
  void Open(std::string_view line);
  template <typename Seen, typename Indexed, typename Flat>
  void Operation(std::string_view line, Seen* seen, Indexed indexed, Flat flat);
  void Bound();
  void FillFlat(std::string_view line, std::vector<MarkerFill>* fills);
  void FillOnFlatText(std::string_view line, std::vector<MarkerFill>* fills);
  void WriteBack();
  size_t Offset(std::string_view line) const { return static_cast<size_t>(line.data() - data_.data()); }
  void Replay(size_t end);

  std::string& templ_;
  std::string_view data_;
  std::unique_ptr<FieldText> text_;  // the open run, if any
  // Where the open run's first line, and the last line it completed, begin in the data text.
  size_t run_first_ = 0;
  size_t run_last_ = 0;
  size_t longest_ = 0;
  bool longest_known_ = false;
  bool flat_ = false;  // the index once outgrew its bound: flat from then on
  // Flat from then on: the first marker of a line given up on the text as it stands, and its value's size.
  std::string given_up_marker_;
  size_t given_up_value_ = 0;
  bool given_up_known_ = false;
  std::vector<MarkerFill> line_fills_;
};

}  // namespace report
