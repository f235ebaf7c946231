// Split markers, each as found and all of a text kept compact: the joined name and the layout once each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "report/check/result/place.h"

namespace report::check {

// A piece of RTF markup that stands inside a split marker.
struct Markup {
  Place at;
  std::string text;
};

// Text that reads as a marker once the markup is ignored, but is not one piece in the file.
struct SplitMarker {
  std::string text;  // the marker as the author typed it
  Place at;          // its first "#"
  Place end;         // its last "#"
  std::vector<Markup> markup;
  bool changes_look = false;  // formatting changes inside it, rather than an invisible split
  bool escaped = false;       // a character of it is an escape ("\'c9"), as writers write letters from 128 up
};

// Every split marker of a text, left to right, kept as its place and two numbers: the marker
// as typed and its layout (the markup inside it, where that stands from the first "#", and the
// kind of split) are each kept once, however many markers share them. Example: a template of
// "#S{\b T}#" two million times holds one text, "#ST#", and one layout.
class SplitMarkerList {
 public:
  void Add(const SplitMarker& marker);

  size_t size() const { return markers_.size(); }
  bool empty() const { return markers_.empty(); }
  // The marker i of the list, as Add was given it.
  SplitMarker operator[](size_t i) const;
  // Each marker as typed once, in order of first appearance.
  const std::vector<std::string>& texts() const { return texts_; }

 private:
  // A place from the first "#": lines after its line, and the column (from the first "#"'s on
  // its line, else on its own line).
  struct Step {
    int64_t offset = 0;
    int32_t lines = 0;
    int32_t column = 0;
  };
  struct Layout {
    Step end;
    std::vector<Step> markup_at;
    std::vector<std::string> markup;
    bool changes_look = false;
    bool escaped = false;
  };
  struct Entry {
    Place at;
    int32_t text = 0;    // index into texts_
    int32_t layout = 0;  // index into layouts_
  };
  static Step StepTo(const Place& from, const Place& to);
  static Place PlaceAfter(const Place& from, const Step& step);
  static int32_t IndexOf(std::unordered_map<std::string, int32_t>& index, std::string key, size_t size);

  std::vector<std::string> texts_;
  std::unordered_map<std::string, int32_t> text_index_;
  std::vector<Layout> layouts_;
  std::unordered_map<std::string, int32_t> layout_index_;  // layouts_ by their bytes
  std::vector<Entry> markers_;
};

}  // namespace report::check
