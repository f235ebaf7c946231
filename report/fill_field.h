// Fills the field markers that one data line names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/rules/markers.h"
#include "toolkit/fields.h"

namespace report {

// The markers one field line "KEY:value" fills, in the order they are filled, each with what
// goes in its place: "#KEY#" with the value exactly as written when it is one item, else
// "#KEY1#".."#KEYn#" with the items of the list. A line without a value fills none.
// Example: FieldLineMarkers m("A:x,y") gives "#A1#" with "x", then "#A2#" with "y", then false.
class FieldLineMarkers {
 public:
  explicit FieldLineMarkers(std::string_view line);

  std::string_view Key() const { return key_; }
  // The next marker into marker (its storage reused) and its value; false when none is left.
  bool Next(std::string& marker, std::string_view& value);

 private:
  std::string_view key_;
  std::string_view value_;
  toolkit::FieldReader items_;
  std::string_view first_;
  size_t item_ = 0;  // markers handed out
  bool list_ = false;
};

// Returns the template with "#KEY#" (one item) or "#KEY1#".."#KEYn#" (a list) filled
// from the line "KEY:value". The template is taken by value and handed back as it
// stood when memory runs out, so the run can go on with it.
std::string FillField(std::string templ, std::string_view line, std::vector<MarkerFill>* fills = nullptr);

// The same filling done on text in place, one marker replacement per step. When memory
// runs out it lets std::bad_alloc through with text as it stood before the failed step,
// so a caller that fills many copies (a table) can give up its whole step. With fills,
// each marker replaced is added to it in the order of the replacements.
void FillFieldInPlace(std::string& text, std::string_view line, std::vector<MarkerFill>* fills = nullptr);

// Fills copies of one template, a table's row, from one list line after another, each copy
// exactly as FillFieldInPlace fills it. Where the template's item markers of the line's key
// stand apart from anything a replacement could join them to (the byte on either side of each
// is no "#", digit or byte of the key), a line of two or more items that holds no "#" fills
// them all in one pass over the template: no item can then bring in, spoil or make another
// marker, so filling them one after another gives the same text. Any other line is filled by
// FillFieldInPlace. Lets std::bad_alloc through as FillFieldInPlace does.
class RowFiller {
 public:
  explicit RowFiller(std::string_view row_template) : row_template_(row_template) {}

  // row (its storage reused) becomes the template filled from line.
  void Fill(std::string_view line, std::string& row);

 private:
  // An item marker of the planned key in the template: where it stands and its item number.
  struct ItemMarker {
    size_t at = 0;
    size_t size = 0;
    size_t item = 0;
  };
  void Plan(std::string_view key);

  std::string_view row_template_;
  std::string planned_key_;
  bool planned_ = false;
  bool one_pass_ = false;  // whether the planned key's markers can be filled in one pass
  std::vector<ItemMarker> markers_;
  std::vector<std::string_view> items_;
};

}  // namespace report
