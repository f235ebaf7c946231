// Places (line and column) of byte offsets in a text, counted only as far as they are asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "report/check/result/place.h"

namespace report::check {

// Turns byte offsets of one text into places (line and column). The text must outlive it.
// Lines are counted only as far as places are asked for, and a place is kept only every
// kMarkSpacing bytes or more, besides the last one asked for: a long template costs no memory
// per line nor per place (millions of markers), and is read once when asked in order.
class Places {
 public:
  // With count_lines false, a place is its offset alone (line and column 0): for a reading
  // whose places nobody is shown, a long text's lines are not counted.
  explicit Places(std::string_view text, bool count_lines = true) : text_(text), count_lines_(count_lines) {}
  Place At(int64_t offset) const;

 private:
  // The text before `end` holds line - 1 line ends; the last of its lines starts at line_start.
  struct Mark {
    size_t end = 0;
    int32_t line = 1;
    size_t line_start = 0;
  };
  static constexpr size_t kMarkSpacing = 4096;
  std::string_view text_;
  bool count_lines_;
  mutable std::vector<Mark> marks_{Mark{}};  // in order of end
  mutable Mark last_;                        // the last place asked for
};

}  // namespace report::check
